/*
 * Pins the raw layout of a top-ten entry and the limits of its accessors, because entries are
 * stored in the file byte for byte. A handle is a length byte followed by up to fifteen
 * characters, and the score is a signed 32-bit little-endian number at offset 60.
 */
#include "common/top_ten_entry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dm {
namespace {

TEST(TopTenEntry, FieldsLieAtTheirFileOffsets) {
  TTopTenEntry entry{};
  entry.setHandle("abc");
  // -2 is 0xFFFFFFFE, so its low byte 0xFE comes first, at offset 60.
  entry.setScore(-2);
  uint8_t raw[66];
  std::memcpy(raw, &entry, sizeof raw);
  EXPECT_EQ(raw[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw + 1), 3), "abc");
  EXPECT_EQ(raw[60], 0xFE);
  EXPECT_EQ(raw[61], 0xFF);
  EXPECT_EQ(raw[62], 0xFF);
  EXPECT_EQ(raw[63], 0xFF);
}

TEST(TopTenEntry, HandleStoresTheFirstFifteenCharacters) {
  TTopTenEntry entry{};
  entry.setHandle("abcdefghijklmnopqrst");
  EXPECT_EQ(entry.handleLength, 15);
  EXPECT_EQ(entry.Handle(), "abcdefghijklmno");
}

TEST(TopTenEntry, LengthByteAboveFifteenReadsFifteen) {
  TTopTenEntry entry{};
  std::memcpy(entry.handleChars, "ABCDEFGHIJKLMNO", 15);
  // The length is set directly because setHandle would cap it at 15; a damaged file could hold
  // such a byte.
  entry.handleLength = 200;
  EXPECT_EQ(entry.Handle(), "ABCDEFGHIJKLMNO");
}

TEST(TopTenEntry, ShorterHandleKeepsTheBytesPastItsLength) {
  TTopTenEntry entry{};
  entry.setHandle("longerhandle");
  entry.setHandle("ab");
  EXPECT_EQ(entry.Handle(), "ab");
  // Only "lo" was overwritten by "ab"; the other ten characters of "longerhandle" stay.
  EXPECT_EQ(std::string(entry.handleChars + 2, 10), "ngerhandle");
}

TEST(TopTenEntry, ScoreRoundTripsEverySign) {
  for (int32_t score : {0, 1, 65535, -1, INT32_MIN, INT32_MAX}) {
    TTopTenEntry entry{};
    entry.setScore(score);
    EXPECT_EQ(entry.Score(), score);
  }
}

}  // namespace
}  // namespace dm
