#pragma once
// RIFF/WAVE encoding of 16-bit mono PCM, the one format the game's sounds use.

#include <cstdint>
#include <vector>

namespace dm::tools {

inline constexpr std::uint32_t kWaveRate = 22050;

// The whole file: a 44-byte RIFF header ("fmt " chunk of 16 bytes, PCM, one
// channel, 16 bits) followed by the samples, little-endian.
std::vector<std::uint8_t> encodeWave(const std::vector<std::int16_t>& samples, std::uint32_t rate = kWaveRate);

}  // namespace dm::tools
