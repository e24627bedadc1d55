// Writes three small 1-bit BMP files, each with its own pixels, so a test can
// tell which one a lookup returned.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// 8 x `rows` pixels, one byte of pixels per row padded to four.
std::vector<std::uint8_t> bitmap(std::uint8_t pattern, int rows) {
  std::vector<std::uint8_t> out{'B', 'M'};
  const std::uint32_t pixels = 14 + 40 + 8;
  put32(out, pixels + 4 * rows);
  put32(out, 0);
  put32(out, pixels);
  put32(out, 40);
  put32(out, 8);
  put32(out, static_cast<std::uint32_t>(rows));
  put16(out, 1);
  put16(out, 1);
  for (int i = 0; i < 6; ++i) {
    put32(out, 0);
  }
  put32(out, 0x00000000);
  put32(out, 0x00FFFFFF);
  for (int r = 0; r < rows; ++r) {
    put32(out, static_cast<std::uint8_t>(pattern + r));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fixture_art OUTPUT_DIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    std::uint8_t pattern;
    int rows;
  } files[] = {{"ace.bmp", 0x11, 3}, {"back.bmp", 0x5A, 5}, {"joker.bmp", 0xC3, 2}};
  for (const auto& f : files) {
    const auto bytes = bitmap(f.pattern, f.rows);
    std::ofstream out(dir + "/" + f.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_fixture_art: cannot write %s/%s\n", dir.c_str(), f.name);
      return 1;
    }
  }
  return 0;
}
