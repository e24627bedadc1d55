/*
 * Pins the byte layout of plug messages from both sides: makePlugMessage as the writer and
 * PlugMessageReader as the parser. The layout is a marker byte 1, a little-endian code in bytes 1
 * and 2, a little-endian score in bytes 3 and 4, and a flag in byte 6. The builder tests check
 * which length and payload a code gets. The reader tests check that a field is present only when
 * the delivered length covers it.
 */
#include "common/plug_message.h"

#include <gtest/gtest.h>

#include <vector>

namespace dm {
namespace {

struct BuildCase {
  uint16_t code;
  uint16_t length;
};

TEST(PlugMessageBuild, EachCodeHasItsLengthMarkerCodeAndZeros) {
  const BuildCase cases[] = {
      {smOpen, 3},    {smClose, 3},      {smOpenAck, 3},     {smCloseAck, 3},     {smResync, 3}, {smScore, 45},
      {smTopTen, 45}, {smScoreAck, 250}, {smTopTenAck, 250}, {smReannounce, 250}, {7, 3},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.code);
    const TPlugMessage m = makePlugMessage(c.code);
    EXPECT_EQ(m.length, c.length);
    EXPECT_EQ(m.bytes[0], 1);
    EXPECT_EQ(m.bytes[1] | m.bytes[2] << 8, c.code);
    // Checks the whole array, not just the first m.length bytes, so the unused tail of a short
    // message must be zero too.
    for (std::size_t i = 3; i < m.bytes.size(); ++i) ASSERT_EQ(m.bytes[i], 0) << "byte " << i;
  }
}

TEST(PlugMessageBuild, ClientLongFormCarriesTheScoreLittleEndianAndNothingElse) {
  for (uint16_t code : {smScore, smTopTen}) {
    // 40000 is 0x9C40, so byte 3 must be 0x40 and byte 4 0x9C. It also exceeds the signed 16-bit
    // range, which exposes a signed score.
    const TPlugMessage m = makePlugMessage(code, 40000);
    EXPECT_EQ(m.bytes[3], 40000 & 0xFF);
    EXPECT_EQ(m.bytes[4], 40000 >> 8);
    for (std::size_t i = 5; i < m.bytes.size(); ++i) ASSERT_EQ(m.bytes[i], 0) << "byte " << i;
  }
}

TEST(PlugMessageBuild, HostAndHeaderFormsNeverCarryAScore) {
  for (uint16_t code : {smOpen, smScoreAck, smReannounce}) {
    // 0xFFFF would show in both score bytes if the builder let it through.
    const TPlugMessage m = makePlugMessage(code, 0xFFFF);
    EXPECT_EQ(m.bytes[3], 0);
    EXPECT_EQ(m.bytes[4], 0);
  }
}

TEST(PlugMessageRead, ReadsWhatTheBuilderWrote) {
  const TPlugMessage m = makePlugMessage(smScore, 40000);
  const PlugMessageReader reader(m.data(), m.length);
  EXPECT_EQ(reader.code(), smScore);
  EXPECT_EQ(reader.score(), 40000);  // unsigned, never negative
  EXPECT_EQ(reader.flag(), 0);
}

// Exact-size heap copies let the address sanitizer catch any read past the end.
TEST(PlugMessageRead, NeverReadsPastTheDeliveredLength) {
  const uint8_t full[] = {1, 0xEF, 0x13, 0x34, 0x12, 0, 9};
  // Lengths 0 to 7 cross each field's end: at 4 the code is readable but the score still lacks its
  // high byte, and at 6 the flag is the next byte, not yet delivered.
  for (uint16_t length = 0; length <= sizeof full; ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> delivered(full, full + length);
    const PlugMessageReader reader(delivered.data(), length);
    EXPECT_EQ(reader.code().has_value(), length >= 3);
    EXPECT_EQ(reader.score().has_value(), length >= 5);
    EXPECT_EQ(reader.flag().has_value(), length >= 7);
    if (length >= 3) {
      EXPECT_EQ(*reader.code(), 0x13EF);
    }
    if (length >= 5) {
      EXPECT_EQ(*reader.score(), 0x1234);
    }
    if (length >= 7) {
      EXPECT_EQ(*reader.flag(), 9);
    }
  }
}

TEST(PlugMessageRead, NullMessageHasNothingToRead) {
  // A length of 250 would admit every field, so only the null check can make them absent.
  const PlugMessageReader reader(nullptr, 250);
  EXPECT_FALSE(reader.code());
  EXPECT_FALSE(reader.score());
  EXPECT_FALSE(reader.flag());
}

}  // namespace
}  // namespace dm
