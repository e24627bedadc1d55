/*
 * Checks parseWaveHeader against wave files built in memory by waveBytes. A table of formats and
 * cut lengths runs through one parameterised test, which compares first whether a header comes
 * back and then its length in milliseconds. Separate tests take input that is no wave file, a
 * chunk size that runs past the end and a data chunk shorter than announced.
 */
#include <gtest/gtest.h>

#include "platform/sound/wave_header.h"
#include "tests/platform/sound/wave_file.h"

namespace dm::snd::test {
namespace {

struct HeaderCase {
  const char* name;
  WaveSpec wave;
  std::size_t cutTo;  // 0: whole file
  bool valid;
  // Compared only when a header comes back, so the rejected cases leave it at 0.
  std::int64_t lengthMs;
};

class WaveHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WaveHeaderTest, ParsesPlayablePcmAndRejectsTheRest) {
  const auto& c = GetParam();
  auto bytes = waveBytes(c.wave);
  if (c.cutTo) bytes.resize(c.cutTo);
  const auto info = parseWaveHeader(bytes);
  ASSERT_EQ(info.has_value(), c.valid);
  if (info) {
    EXPECT_EQ(info->lengthMs(), c.lengthMs);
  }
}

WaveSpec wave(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits, std::uint32_t bytes,
              bool list = false) {
  WaveSpec s;
  s.format = format;
  s.channels = channels;
  s.rate = rate;
  s.bits = bits;
  s.dataBytes = bytes;
  s.listChunkFirst = list;
  return s;
}

// Length is data bytes over bytes per second, rounded up: 4410 / 44100 gives 100 ms, 16001 / 16000
// gives 1001 ms. A cut at 20 keeps the name and size of the format chunk but none of its body; a
// cut at 36 ends right after that body.
INSTANTIATE_TEST_SUITE_P(
    Headers, WaveHeaderTest,
    ::testing::Values(HeaderCase{"Mono16Bit100ms", wave(1, 1, 22050, 16, 4410), 0, true, 100},
                      HeaderCase{"Stereo8BitRoundsUp", wave(1, 2, 8000, 8, 16001), 0, true, 1001},
                      HeaderCase{"OddChunkBeforeFormat", wave(1, 1, 22050, 16, 4410, true), 0, true, 100},
                      HeaderCase{"FloatSamplesAreNotPlayable", wave(3, 1, 22050, 32, 4410), 0, false, 0},
                      HeaderCase{"ZeroChannels", wave(1, 0, 22050, 16, 4410), 0, false, 0},
                      HeaderCase{"CutInTheFormatChunk", wave(1, 1, 22050, 16, 4410), 20, false, 0},
                      HeaderCase{"CutBeforeTheDataChunk", wave(1, 1, 22050, 16, 4410), 36, false, 0},
                      HeaderCase{"CutInTheRiffHeader", wave(1, 1, 22050, 16, 4410), 6, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveHeader, RejectsWhatIsNoWaveFile) {
  const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};
  EXPECT_FALSE(parseWaveHeader(text));
  EXPECT_FALSE(parseWaveHeader({}));
}

TEST(WaveHeader, AChunkSizeRunningPastTheEndIsRejectedWithoutReadingThere) {
  auto bytes = waveBytes(wave(1, 1, 22050, 16, 10, true));
  // With bytes 17 and 18 still zero, the size goes from 3 to 0x7F0000FF.
  bytes[16] = 0xFF;  // LIST chunk size low byte
  bytes[19] = 0x7F;  // and high byte: far beyond the data
  EXPECT_FALSE(parseWaveHeader(bytes));
}

// The announced 44,100 bytes would last 1000 ms; the 4,410 present last 100 ms.
TEST(WaveHeader, AFileShorterThanItsHeaderSaysPlaysWhatItHolds) {
  WaveSpec s = wave(1, 1, 22050, 16, 44100);
  s.sampleBytes = 4410;
  const auto info = parseWaveHeader(waveBytes(s));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->lengthMs(), 100);
  EXPECT_EQ(info->dataBytes, 4410u);
}

}  // namespace
}  // namespace dm::snd::test
