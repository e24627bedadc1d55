/*
 * Feeds the frame parser hand-made, split and random bytes and checks its verdict: a whole frame,
 * more bytes needed, or bad input with a reason. The caller owns the buffer: it passes what it has
 * so far and drops the used bytes after a frame, as the byte-at-a-time test does.
 */
#include "net/frame_parser.h"

#include <gtest/gtest.h>

#include <random>

namespace dm::net {
namespace {

// One kind byte, four length bytes, then the body: a body of 6 bytes gives a frame of 11.
Bytes frameBytes(std::uint8_t kind, Bytes body) {
  Bytes out{kind};
  ByteWriter w(out);
  w.u32(static_cast<std::uint32_t>(body.size()));
  w.raw(body);
  return out;
}

struct Case {
  const char* name;
  Bytes input;
  ParseStatus status;
  // Checked only for Frame, as reasonPart is only for Bad; other rows hold fillers.
  std::size_t used;
  const char* reasonPart;
};

TEST(FrameParser, Table) {
  Bytes ping = frameBytes(17, {});
  Bytes plug = frameBytes(12, {1, 0, 0, 0, 9, 8});
  Bytes twoFrames = ping;
  twoFrames.insert(twoFrames.end(), plug.begin(), plug.end());
  // A header without its body: 1001 is one over the limit, so the parser must refuse it at once
  // rather than ask for more.
  Bytes bigHeader = {12};
  ByteWriter(bigHeader).u32(1001);
  Bytes atLimit = frameBytes(9, Bytes(1000, 0xAB));
  Case cases[] = {
      {"empty input", {}, ParseStatus::NeedMore, 0, ""},
      {"kind only", {17}, ParseStatus::NeedMore, 0, ""},
      {"header cut in the length", {12, 6, 0}, ParseStatus::NeedMore, 0, ""},
      {"body cut short", Bytes(plug.begin(), plug.end() - 1), ParseStatus::NeedMore, 0, ""},
      {"empty body", ping, ParseStatus::Frame, 5, ""},
      {"body", plug, ParseStatus::Frame, 11, ""},
      {"two frames: first only", twoFrames, ParseStatus::Frame, 5, ""},
      {"kind zero", {0, 0, 0, 0, 0}, ParseStatus::Bad, 0, "unknown frame kind 0x00"},
      {"kind past the last", {26}, ParseStatus::Bad, 0, "unknown frame kind 0x1a"},
      {"TLS record on a plain link", {0x16, 3, 1}, ParseStatus::Bad, 0, "0x16"},
      {"length over the limit, before the body", bigHeader, ParseStatus::Bad, 0,
       "PlugData frame of 1001 bytes exceeds the limit of 1000"},
      {"length at the limit", atLimit, ParseStatus::Frame, 1005, ""},
      {"length of 4 GiB - 1", {9, 0xFF, 0xFF, 0xFF, 0xFF}, ParseStatus::Bad, 0, "exceeds"},
  };
  // The limit counts the body alone: 1000 bytes plus the 5 of the header pass as a frame of 1005.
  FrameParser parser(1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult r = parser.parse(c.input);
    EXPECT_EQ(r.status, c.status);
    if (c.status == ParseStatus::Frame) {
      EXPECT_EQ(r.used, c.used);
    }
    if (c.status == ParseStatus::Bad) {
      EXPECT_NE(r.reason.find(c.reasonPart), std::string::npos) << r.reason;
    }
  }
}

TEST(FrameParser, FrameCarriesKindAndBody) {
  ParseResult r = FrameParser().parse(frameBytes(12, {1, 0, 0, 0, 9, 8}));
  ASSERT_EQ(r.status, ParseStatus::Frame);
  EXPECT_EQ(r.frame.kind, FrameKind::PlugData);
  EXPECT_EQ(r.frame.body, (Bytes{1, 0, 0, 0, 9, 8}));
}

// Any split of a stream of frames into pieces gives back the same frames.
TEST(FrameParser, ByteAtATimeGivesTheSameFrames) {
  Bytes stream;
  // Length and content both depend on the kind, from 3 bytes of 1 to 51 bytes of 17, so a mixed-up
  // or shifted frame shows.
  for (std::uint8_t k = 1; k <= 17; ++k) {
    Bytes f = frameBytes(k, Bytes(k * 3u, k));
    stream.insert(stream.end(), f.begin(), f.end());
  }
  FrameParser parser;
  Bytes pending;
  std::vector<Frame> frames;
  for (std::uint8_t b : stream) {
    pending.push_back(b);
    ParseResult r = parser.parse(pending);
    ASSERT_NE(r.status, ParseStatus::Bad);
    if (r.status == ParseStatus::Frame) {
      // With one byte added at a time, a frame must complete exactly on its last byte; pending can
      // then be cleared without losing the start of the next.
      EXPECT_EQ(r.used, pending.size());
      frames.push_back(r.frame);
      pending.clear();
    }
  }
  ASSERT_EQ(frames.size(), 17u);
  for (std::uint8_t k = 1; k <= 17; ++k) {
    EXPECT_EQ(static_cast<std::uint8_t>(frames[k - 1].kind), k);
    EXPECT_EQ(frames[k - 1].body, Bytes(k * 3u, k));
  }
}

// Random input never crashes the parser, and a Frame never claims more than it was given.
TEST(FrameParser, RandomInputIsJudgedSafely) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  FrameParser parser(4096);
  for (int i = 0; i < 20000; ++i) {
    Bytes input(rng() % 64);
    for (auto& b : input) b = static_cast<std::uint8_t>(rng());
    // Every other input gets a known kind, so that the length check is reached and not just the
    // kind check.
    if (!input.empty() && i % 2) input[0] = static_cast<std::uint8_t>(1 + rng() % 17);
    ParseResult r = parser.parse(input);
    if (r.status == ParseStatus::Frame) {
      ASSERT_LE(r.used, input.size());
      ASSERT_EQ(r.used, kFrameHeaderSize + r.frame.body.size());
    }
  }
}

}  // namespace
}  // namespace dm::net
