#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace dm::snd {

// The format of a RIFF/WAVE file, as far as its length needs it.
struct WaveInfo {
  std::uint16_t format = 0;  // 1 = PCM
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t dataBytes = 0;   // sample bytes, cut to what the file holds
  std::uint32_t dataOffset = 0;  // where the samples start

  // Playing time in milliseconds, rounded up.
  std::int64_t lengthMs() const;
};

// Reads the header of a whole wave file; nullopt for anything that is not a
// complete, playable PCM RIFF/WAVE header. Everything is bounds-checked against
// the bytes given, and dataOffset + dataBytes never runs past them.
std::optional<WaveInfo> parseWaveHeader(std::span<const std::uint8_t> file);

}  // namespace dm::snd
