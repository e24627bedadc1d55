/*
 * Walks the chunks of a RIFF file from byte 12, takes the format from "fmt " and ends at the first
 * "data" chunk, which must come after it. The small byte readers check no bounds, so the parser
 * has to prove each range before it calls them. lengthMs() works from the parsed numbers alone.
 */
#include "platform/sound/wave_header.h"

#include <algorithm>

namespace dm::snd {
namespace {

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
bool tagIs(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  for (int i = 0; i < 4; ++i)
    if (b[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
  return true;
}

}  // namespace

std::int64_t WaveInfo::lengthMs() const {
  const std::uint64_t bytesPerSecond = std::uint64_t(sampleRate) * channels * (bitsPerSample / 8);
  // A default WaveInfo, or one with fewer than 8 bits per sample, has no byte rate to divide by.
  if (bytesPerSecond == 0) return 0;
  // At 44100 Hz, 2 channels and 16 bits a second takes 176400 bytes, so 1000 bytes last 5.67 ms
  // and give 6.
  return static_cast<std::int64_t>((std::uint64_t(dataBytes) * 1000 + bytesPerSecond - 1) / bytesPerSecond);
}

std::optional<WaveInfo> parseWaveHeader(std::span<const std::uint8_t> b) {
  if (b.size() < 12 || !tagIs(b, 0, "RIFF") || !tagIs(b, 8, "WAVE")) return std::nullopt;
  WaveInfo info;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = le32(b, at + 4);
    const std::size_t body = at + 8;
    if (tagIs(b, at, "fmt ")) {
      if (size < 16 || body + 16 > b.size()) return std::nullopt;
      info.format = le16(b, body);
      info.channels = le16(b, body + 2);
      info.sampleRate = le32(b, body + 4);
      info.bitsPerSample = le16(b, body + 14);
      haveFormat = true;
    } else if (tagIs(b, at, "data")) {
      if (!haveFormat) return std::nullopt;
      // A header that promises more samples than the file holds is cut to what is there.
      info.dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, b.size() - body));
      info.dataOffset = static_cast<std::uint32_t>(body);
      const bool playable = info.format == 1 && info.channels >= 1 && info.channels <= 8 && info.sampleRate >= 1000 &&
                            info.sampleRate <= 384000 && (info.bitsPerSample == 8 || info.bitsPerSample == 16);
      if (!playable) return std::nullopt;
      return info;
    }
    // Chunks are padded to an even size.
    const std::uint64_t next = std::uint64_t(body) + size + (size & 1u);
    // The sum is 64-bit, so a huge size cannot wrap round to an earlier chunk. A body at 20 with
    // size 5 leads to 26, one pad byte included.
    if (next > b.size()) return std::nullopt;
    at = static_cast<std::size_t>(next);
  }
  return std::nullopt;
}

}  // namespace dm::snd
