#pragma once

// Hand-made BMP files, written field by field so the decoder is checked against
// the file layout itself rather than against our encoder.

#include <cstdint>
#include <vector>

namespace dm::gfx::test {

struct BmpFields {
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: top-down
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t infoSize = 40;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB each, written B, G, R, 0
  std::vector<std::uint8_t> pixels;    // rows as stored, padding included
};

inline void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> bmpBytes(const BmpFields& f) {
  std::vector<std::uint8_t> out;
  const auto pixelsAt = static_cast<std::uint32_t>(14 + f.infoSize + 4 * f.palette.size());
  out.push_back('B');
  out.push_back('M');
  put(out, pixelsAt + static_cast<std::uint32_t>(f.pixels.size()), 4);
  put(out, 0, 4);
  put(out, pixelsAt, 4);
  put(out, f.infoSize, 4);
  put(out, static_cast<std::uint32_t>(f.width), 4);
  put(out, static_cast<std::uint32_t>(f.height), 4);
  put(out, 1, 2);
  put(out, f.bits, 2);
  put(out, f.compression, 4);
  put(out, static_cast<std::uint32_t>(f.pixels.size()), 4);
  put(out, 2835, 4);
  put(out, 2835, 4);
  put(out, f.colorsUsed, 4);
  put(out, 0, 4);
  for (std::uint32_t i = 40; i < f.infoSize; ++i) out.push_back(0);
  for (std::uint32_t c : f.palette) put(out, c, 4);
  out.insert(out.end(), f.pixels.begin(), f.pixels.end());
  return out;
}

}  // namespace dm::gfx::test
