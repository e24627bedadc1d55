#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace dm::snd::test {

inline void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
inline void tag(std::vector<std::uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

struct WaveSpec {
  unsigned format = 1;
  unsigned channels = 1;
  std::uint32_t rate = 22050;
  unsigned bits = 16;
  std::uint32_t dataBytes = 0;      // what the header says
  std::uint32_t sampleBytes = ~0u;  // what follows it (default: dataBytes)
  bool listChunkFirst = false;      // an odd-sized chunk before "fmt "
};

// The bytes of a RIFF/WAVE file built to the given format; samples are silence.
inline std::vector<std::uint8_t> waveBytes(const WaveSpec& s) {
  std::vector<std::uint8_t> b;
  tag(b, "RIFF");
  put32(b, 0);
  tag(b, "WAVE");
  if (s.listChunkFirst) {
    tag(b, "LIST");
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // padded to even
  }
  tag(b, "fmt ");
  put32(b, 16);
  put16(b, s.format);
  put16(b, s.channels);
  put32(b, s.rate);
  put32(b, s.rate * s.channels * s.bits / 8);
  put16(b, s.channels * s.bits / 8);
  put16(b, s.bits);
  tag(b, "data");
  put32(b, s.dataBytes);
  b.resize(b.size() + (s.sampleBytes == ~0u ? s.dataBytes : s.sampleBytes), 0);
  const auto riff = static_cast<std::uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = (riff >> (8 * i)) & 0xFF;
  return b;
}

// A mono 16-bit 22,050 Hz file of `ms` milliseconds.
inline std::vector<std::uint8_t> waveOfLength(int ms) {
  WaveSpec s;
  s.dataBytes = static_cast<std::uint32_t>(22050 * 2 * ms / 1000);
  return waveBytes(s);
}

inline void writeWave(const std::filesystem::path& p, int ms) {
  const auto bytes = waveOfLength(ms);
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Every *.wav file of `folder`, by name, as the terminal hands verified files over.
inline std::map<std::string, std::vector<std::uint8_t>, std::less<>> wavesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".wav") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

}  // namespace dm::snd::test
