/*
 * Checks the rendered sounds as sample arrays, then their encoding as wave files, and last the
 * files that the build made from both. The sample tests measure length, peak, edges and pitch
 * direction, so a recipe may change as long as it stays within those limits. The build tests
 * compare whole files with a fresh render, so rendering must give the same samples on each run.
 * The two generator tests start the tool as a separate process through the shell.
 */
#include "tools/sounds/sound_recipes.h"
#include "tools/sounds/wave_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace dm::tools {
namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 does
  // not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string tag(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

double milliseconds(const std::vector<std::int16_t>& s) { return 1000.0 * static_cast<double>(s.size()) / kWaveRate; }

// Zero crossings per sample over [from, to): a rough pitch.
double crossingRate(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    // Zero counts as not negative, so the step from 0 to 1 is no crossing, but 0 to -1 is.
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  return crossings / static_cast<double>(to - from);
}

// Both limits are inclusive and in milliseconds.
struct LengthCase {
  int number;
  double minMs;
  double maxMs;
};

// Lengths follow how the game waits on each sound: the deal click is waited on
// once per card, the tick comes every 200 ms, the jingle is waited on once.
const LengthCase kLengths[] = {
    {1, 80, 120}, {2, 300, 999}, {3, 40, 200}, {4, 40, 200}, {5, 150, 800}, {6, 500, 2000}, {7, 20, 150},
};

TEST(SoundsTest, EachSoundHasTheLengthItsUseAllows) {
  for (const auto& c : kLengths) {
    const double ms = milliseconds(renderSound(c.number));
    EXPECT_GE(ms, c.minMs) << soundFileName(c.number);
    EXPECT_LE(ms, c.maxMs) << soundFileName(c.number);
  }
}

TEST(SoundsTest, NoSoundClipsOrIsSilent) {
  for (int n = 1; n <= kSoundCount; ++n) {
    const auto s = renderSound(n);
    // Must stop here when empty, because the minimum and maximum are read through iterators below.
    ASSERT_FALSE(s.empty());
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    // Takes the larger of the two sides. The negation is done in int because 32768, the mirror of
    // the lowest sample, does not fit 16 bits.
    const int peak = std::max(-static_cast<int>(*lo), static_cast<int>(*hi));
    EXPECT_LT(peak, 32000) << soundFileName(n) << " reaches full scale";
    EXPECT_GT(peak, 16000) << soundFileName(n) << " is too quiet";
  }
}

TEST(SoundsTest, SoundsStartAndEndNearSilenceSoTheyDoNotClick) {
  for (int n = 1; n <= kSoundCount; ++n) {
    const auto s = renderSound(n);
    EXPECT_LT(std::abs(s.front()), 200) << soundFileName(n);
    // The end is allowed a little more than the start, 500 against 200.
    EXPECT_LT(std::abs(s.back()), 500) << soundFileName(n);
  }
}

TEST(SoundsTest, HoldOnRisesAndHoldOffFalls) {
  const auto on = renderSound(3);
  const auto off = renderSound(4);
  ASSERT_NE(on, off);
  // Compares the first quarter with the third and leaves out the last: with 1000 samples, 0 to 250
  // against 500 to 750. The same quarter serves both sounds, so the second must be at least half
  // as long as the first.
  const std::size_t quarter = on.size() / 4;
  EXPECT_LT(crossingRate(on, 0, quarter), crossingRate(on, on.size() - 2 * quarter, on.size() - quarter));
  EXPECT_GT(crossingRate(off, 0, quarter), crossingRate(off, off.size() - 2 * quarter, off.size() - quarter));
}

TEST(SoundsTest, AllSevenSoundsDiffer) {
  for (int a = 1; a <= kSoundCount; ++a) {
    for (int b = a + 1; b <= kSoundCount; ++b) EXPECT_NE(renderSound(a), renderSound(b)) << a << " " << b;
  }
}

TEST(SoundsTest, OutOfRangeNumberGivesNothing) {
  EXPECT_TRUE(renderSound(0).empty());
  // 8 is the first number past the last sound.
  EXPECT_TRUE(renderSound(8).empty());
}

TEST(WaveFileTest, HeaderDescribesMono16BitPcm) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768};
  const auto b = encodeWave(samples);
  // 44 bytes of header and five samples of two bytes each, 54 in all.
  ASSERT_EQ(b.size(), 44u + 10u);
  EXPECT_EQ(tag(b, 0), "RIFF");
  // The size field leaves out the tag and itself, so it holds 46.
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1);  // PCM
  EXPECT_EQ(le16(b, 22), 1);  // mono
  EXPECT_EQ(le32(b, 24), 22050u);
  // Bytes per second: 22050 samples of 2 bytes on one channel.
  EXPECT_EQ(le32(b, 28), 44100u);
  EXPECT_EQ(le16(b, 32), 2);
  EXPECT_EQ(le16(b, 34), 16);
  EXPECT_EQ(tag(b, 36), "data");
  EXPECT_EQ(le32(b, 40), 10u);
  // Sample i starts at 44 + 2 * i, so offset 6 is the fourth. The extremes and -1 show that the
  // sign survives.
  EXPECT_EQ(static_cast<std::int16_t>(le16(b, 44 + 6)), 32767);
  EXPECT_EQ(static_cast<std::int16_t>(le16(b, 44 + 8)), -32768);
  EXPECT_EQ(static_cast<std::int16_t>(le16(b, 44 + 4)), -1);
}

TEST(BuiltSoundsTest, FilesOfTheBuildAreTheRenderedSounds) {
  for (int n = 1; n <= kSoundCount; ++n) {
    const auto path = std::filesystem::path(DM_SOUNDS_DIR) / soundFileName(n);
    const auto bytes = readFile(path);
    ASSERT_FALSE(bytes.empty()) << path << " is missing";
    EXPECT_EQ(bytes, encodeWave(renderSound(n))) << path;
  }
}

TEST(BuiltSoundsTest, GeneratorRerunWritesIdenticalBytes) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("wavgen_rerun_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // The quotes keep paths with spaces whole in the shell.
  const std::string command = std::string("\"") + DM_WAVGEN + "\" \"" + dir.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (int n = 1; n <= kSoundCount; ++n) {
    EXPECT_EQ(readFile(dir / soundFileName(n)), readFile(std::filesystem::path(DM_SOUNDS_DIR) / soundFileName(n)))
        << soundFileName(n);
  }
  std::filesystem::remove_all(dir);
}

TEST(BuiltSoundsTest, GeneratorWithoutFolderFailsWithUsage) {
  const std::string command = std::string("\"") + DM_WAVGEN + "\" 2>/dev/null";
  const int status = std::system(command.c_str());
  // system() gives a wait status, not the exit code, so a normal exit is confirmed before the code
  // is taken out.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace dm::tools
