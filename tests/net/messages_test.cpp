/*
 * Tests the message codec, in which encode turns a Message into a Frame, encodeFrame gives the
 * same frame as wire bytes, and decode returns a message or a reason. samples() feeds the
 * round-trip, truncation and leftover tests, while the Golden lists fix the exact bytes of each
 * protocol version. Hand-built and random bodies then try what encode would not produce, such as
 * enum values out of range or counts larger than the body. The last tests take decoded Hello
 * messages on to helloProblem, which judges magic and version.
 */
#include "net/messages.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string_view>

namespace dm::net {
namespace {

// Consecutive bytes from the seed, so shaOf(1) is 01, 02 up to 20 in hex. No two neighbours are
// equal, so a digest read one byte off does not compare equal.
Sha256 shaOf(std::uint8_t seed) {
  Sha256 s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(seed + i);
  return s;
}

// The length comes from the array type, so keys, challenges and signatures of different sizes
// share this helper.
template <class A>
A filled(std::uint8_t value) {
  A a{};
  a.fill(value);
  return a;
}

// One message of each kind. Lists and texts are mostly filled, to give the truncation test
// something to cut in each field. A new kind has to be added here by hand to get the round-trip,
// cut and leftover checks; the completeness test further down counts pinned frames, not these.
std::vector<Message> samples() {
  return {
      Hello{kProtocolVersion, "drawmaster 1.50"},
      Login{LoginMethod::Token, "alice", "s3cret"},
      LoginResult{LoginStatus::Busy, "try again"},
      StartGame{},
      Manifest{{'m', 'a', 'n'}, Bytes(64, 7)},
      CacheReport{"Brightlane",
                  "dealdesk",
                  "1.50",
                  "Drawmaster video poker client",
                  Bytes(52, 1),
                  {{"dealdesk.dll", shaOf(1)}, {"cpvp1.wav", shaOf(2)}}},
      DeliveryBegin{123456, 8},
      FileBegin{"cpvp3.wav", 4242},
      FileChunk{Bytes(300, 0x5A)},
      FileEnd{shaOf(9)},
      GameStart{7, "Video Poker Game", "dealdesk.dll", Delivery::Delivered},
      PlugData{7, {1, 0, 0}},
      DialogShow{8, 18, "Video Poker Top 10", {1, 2, 3, 4}, {{600, "ann"}, {610, "2460"}}},
      DialogClosed{8, 1},
      InstanceEnd{7},
      Error{ErrorCode::MissingFile, "client file cpvp4.wav is missing on the host"},
      Ping{},
      LoginRetry{RetryReason::Throttled, 1500, "too many failed logins"},
      ResultNotice{7, ResultOutcome::Recorded, 190, 3, "Your 190 credits are number 3 in the Top Ten."},
      KeyLoginBegin{"alice", filled<LoginPublicKey>(3)},
      KeyChallenge{filled<LoginChallenge>(4)},
      KeyLogin{filled<LoginSignature>(5)},
      KeyRegister{filled<LoginPublicKey>(6)},
      KeyRegisterResult{KeyRegistration::Known, "this key is registered already"},
  };
}

// Kinds whose last field is "the rest of the body": a cut or a longer body is
// still a well-formed message of that kind.
bool endsInRest(FrameKind k) { return k == FrameKind::FileChunk || k == FrameKind::PlugData; }

TEST(Messages, EachKindSurvivesEncodeAndDecode) {
  for (const Message& m : samples()) {
    Frame f = encode(m);
    SCOPED_TRACE(frameKindName(f.kind));
    Decoded d = decode(f);
    ASSERT_TRUE(d.message) << d.reason;
    EXPECT_EQ(kindOf(*d.message), f.kind);
    // Comparing a second encoding serves all the types at once, since a field lost in decoding
    // changes the bytes. An error made the same way in both directions would go unnoticed here;
    // the pinned frames are there for that.
    EXPECT_EQ(encode(*d.message).body, f.body);
  }
}

TEST(Messages, EncodeFrameIsHeaderAndBodyInOne) {
  for (const Message& m : samples()) {
    SCOPED_TRACE(frameKindName(kindOf(m)));
    // This ties the two ways of making wire bytes together, so what the pinned tests prove of
    // encodeFrame holds for serializeFrame over encode as well.
    EXPECT_EQ(encodeFrame(m), serializeFrame(encode(m)));
  }
}

TEST(Messages, DecodedFieldsAreTheSentOnes) {
  Decoded d = decode(encode(DialogShow{8, 18, "T", {9, 9}, {{600, "ann"}, {619, ""}}}));
  ASSERT_TRUE(d.message);
  const auto& m = std::get<DialogShow>(*d.message);
  EXPECT_EQ(m.instance, 8u);
  EXPECT_EQ(m.templateId, 18);
  EXPECT_EQ(m.title, "T");
  EXPECT_EQ(m.dialogTemplate, (Bytes{9, 9}));
  // Fatal, since the entries are indexed next. The second one has an empty text, which is a legal
  // entry and must not be dropped.
  ASSERT_EQ(m.texts.size(), 2u);
  EXPECT_EQ(m.texts[0].controlId, 600);
  EXPECT_EQ(m.texts[0].text, "ann");
  EXPECT_EQ(m.texts[1].controlId, 619);
}

TEST(Messages, EveryTruncationIsRefused) {
  for (const Message& m : samples()) {
    Frame f = encode(m);
    // An empty body has no shorter form, and a cut in a trailing rest field still leaves a
    // well-formed message unless it reaches the fields before it.
    if (endsInRest(f.kind) || f.body.empty()) continue;
    SCOPED_TRACE(frameKindName(f.kind));
    // Tries each proper prefix, from no bytes at all up to one byte short.
    for (std::size_t n = 0; n < f.body.size(); ++n) {
      Frame cut{f.kind, Bytes(f.body.begin(), f.body.begin() + static_cast<std::ptrdiff_t>(n))};
      Decoded d = decode(cut);
      EXPECT_FALSE(d.message) << "cut at " << n;
      EXPECT_FALSE(d.reason.empty());
    }
  }
}

TEST(Messages, LeftoverBytesAreRefused) {
  for (const Message& m : samples()) {
    Frame f = encode(m);
    // Kinds without a body stay in this test: a Ping with a single byte after it has to be refused
    // too.
    if (endsInRest(f.kind)) continue;
    SCOPED_TRACE(frameKindName(f.kind));
    f.body.push_back(0);
    Decoded d = decode(f);
    EXPECT_FALSE(d.message);
    EXPECT_NE(d.reason.find("left over"), std::string::npos) << d.reason;
  }
}

TEST(Messages, BadEnumValuesAreRefused) {
  struct Case {
    FrameKind kind;
    Bytes body;
    const char* reasonPart;
  };
  // Apart from the enum each body is complete, with zero lengths for its texts, so nothing else
  // can cause the refusal. GameStart, for example, has instance 1, two empty texts and then the
  // mark 2. Error codes are tried on both sides of the valid range, with 0 and 8.
  Case cases[] = {
      {FrameKind::Login, {3, 0, 0, 0, 0}, "login method 3"},
      {FrameKind::LoginResult, {9, 0, 0}, "login status 9"},
      {FrameKind::LoginRetry, {3, 0, 0, 0, 0, 0, 0}, "retry reason 3"},
      {FrameKind::GameStart, {1, 0, 0, 0, 0, 0, 0, 0, 2}, "delivery mark 2"},
      {FrameKind::Error, {0, 0, 0, 0}, "error code 0"},
      {FrameKind::Error, {8, 0, 0, 0}, "error code 8"},
      {FrameKind::KeyRegisterResult, {3, 0, 0}, "key registration 3"},
  };
  for (const auto& c : cases) {
    Decoded d = decode(Frame{c.kind, c.body});
    EXPECT_FALSE(d.message);
    EXPECT_NE(d.reason.find(c.reasonPart), std::string::npos) << d.reason;
  }
}

// A count that the body cannot hold is refused before anything is reserved for it.
TEST(Messages, HugeListCountsAreRefused) {
  Bytes cache;
  ByteWriter w(cache);
  for (int i = 0; i < 4; ++i) w.text("");
  w.blob({});
  // Announces 65535 entries after four empty texts and an empty blob, and the body ends right
  // there.
  w.u16(0xFFFF);
  EXPECT_FALSE(decode(Frame{FrameKind::CacheReport, cache}).message);
  Bytes dialog;
  ByteWriter d(dialog);
  d.u32(1);
  d.u16(18);
  d.text("");
  d.blob({});
  // The same trick for the dialog's texts: every field before the count is well formed, so
  // decoding does get as far as the count.
  d.u16(0xFFFF);
  EXPECT_FALSE(decode(Frame{FrameKind::DialogShow, dialog}).message);
}

TEST(Messages, OversizedPlugMessageIsRefused) {
  // 0x10000 is 65536 bytes, one more than the limit named in the reason. encode still builds the
  // frame; the refusal comes on the reading side.
  PlugData p{1, Bytes(0x10000, 0)};
  Decoded d = decode(encode(p));
  EXPECT_FALSE(d.message);
  EXPECT_NE(d.reason.find("65535"), std::string::npos);
}

TEST(Messages, RandomBodiesNeverCrashTheDecoder) {
  // The fixed seed makes a failing body come up again on the next run.
  std::mt19937 rng(99);
  for (int i = 0; i < 20000; ++i) {
    // The remainder runs from 0 to kLastFrameKind + 1, so values just outside both ends of the
    // known kinds are drawn as well. Bodies are 0 to 79 bytes long.
    Frame f{static_cast<FrameKind>(rng() % (kLastFrameKind + 2)), Bytes(rng() % 80)};
    // About three bytes in four are 0, 1 or 2. Length fields built from them are often small
    // enough to fit the body, which lets decoding reach the later fields instead of stopping at
    // the first length.
    for (auto& b : f.body) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() % 3);
    Decoded d = decode(f);
    if (d.message) {
      EXPECT_EQ(kindOf(*d.message), f.kind);
    } else {
      EXPECT_FALSE(d.reason.empty());
    }
  }
}

// Bytes written as hex pairs; spaces and '|' only separate fields for the reader.
Bytes hex(std::string_view text) {
  Bytes out;
  std::string pair;
  for (char c : text) {
    if (c == ' ' || c == '|') continue;
    pair += c;
    // Digits pair up across separators, and one left over at the end adds no byte.
    if (pair.size() == 2) {
      out.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
      pair.clear();
    }
  }
  return out;
}

std::string repeated(const char* pair, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += pair;
  return out;
}

// A message and the frame it must become, as text for hex(). The frame starts with one byte for
// the kind and four for the body length, lowest byte first.
struct Golden {
  Message message;
  std::string frame;  // kind | body length | the body's fields in wire order
};

// Protocol version 1 as it goes over the link, one message of every kind. A
// change here is a new protocol version, not an edit.
std::vector<Golden> version1Frames() {
  // Integers go lowest byte first, texts carry a 16-bit length, byte blobs a 32-bit length and
  // lists a 16-bit count. The CacheReport body adds up as four texts of 3 bytes, a blob of 6, the
  // count of 2, a name of 3 and a digest of 32, which is 55 or 0x37. Hello names its version as a
  // plain number, so raising kProtocolVersion leaves these bytes as they are.
  return {
      {Hello{1, "dm"}, "01 | 0a000000 | 444d4e50 | 0100 | 0200 646d"},
      {Login{LoginMethod::Token, "al", "pw"}, "02 | 09000000 | 02 | 0200 616c | 0200 7077"},
      {LoginResult{LoginStatus::Busy, "x"}, "03 | 04000000 | 02 | 0100 78"},
      {StartGame{}, "04 | 00000000"},
      {Manifest{{'m'}, {1, 2}}, "05 | 0b000000 | 01000000 6d | 02000000 0102"},
      {CacheReport{"B", "d", "1", "D", {9, 8}, {{"a", Sha256{[] {
                                                   Sha256 s;
                                                   s.fill(0x11);
                                                   return s;
                                                 }()}}}},
       "06 | 37000000 | 0100 42 | 0100 64 | 0100 31 | 0100 44 | 02000000 0908 | 0100 | 0100 61 " + repeated("11", 32)},
      {DeliveryBegin{0x01020304, 8}, "07 | 06000000 | 04030201 | 0800"},
      {FileBegin{"c", 0x1234}, "08 | 07000000 | 0100 63 | 34120000"},
      {FileChunk{{0xAA, 0xBB}}, "09 | 02000000 | aabb"},
      {FileEnd{[] {
         Sha256 s;
         s.fill(0x22);
         return s;
       }()},
       "0a | 20000000 | " + repeated("22", 32)},
      {GameStart{7, "T", "d", Delivery::Delivered}, "0b | 0b000000 | 07000000 | 0100 54 | 0100 64 | 01"},
      {PlugData{7, {1, 0, 0}}, "0c | 07000000 | 07000000 | 010000"},
      {DialogShow{8, 18, "T", {1, 2}, {{600, "a"}}},
       "0d | 16000000 | 08000000 | 1200 | 0100 54 | 02000000 0102 | 0100 | 5802 0100 61"},
      {DialogClosed{8, 1}, "0e | 06000000 | 08000000 | 0100"},
      {InstanceEnd{7}, "0f | 04000000 | 07000000"},
      {Error{ErrorCode::MissingFile, "x"}, "10 | 05000000 | 0500 | 0100 78"},
      {Ping{}, "11 | 00000000"},
      {LoginRetry{RetryReason::Throttled, 500, "x"}, "12 | 08000000 | 02 | f4010000 | 0100 78"},
  };
}

// Version 2: what it adds to version 1.
std::vector<Golden> version2Frames() {
  // Hello comes again because its version field now reads 0200. In ResultNotice, 0x00BE is 190 and
  // goes out as be00.
  return {
      {Hello{2, "dm"}, "01 | 0a000000 | 444d4e50 | 0200 | 0200 646d"},
      {ResultNotice{7, ResultOutcome::NoPlace, 0x00BE, 0, "x"}, "13 | 0b000000 | 07000000 | 02 | be00 | 00 | 0100 78"},
  };
}

// Version 3: the key logins.
std::vector<Golden> version3Frames() {
  // Keys, challenges and signatures have a fixed size and travel without a length of their own.
  // KeyLoginBegin is thus 4 bytes of name and 32 of key, 36 or 0x24.
  return {
      {Hello{3, "dm"}, "01 | 0a000000 | 444d4e50 | 0300 | 0200 646d"},
      {KeyLoginBegin{"al", filled<LoginPublicKey>(0x33)}, "14 | 24000000 | 0200 616c | " + repeated("33", 32)},
      {KeyChallenge{filled<LoginChallenge>(0x44)}, "15 | 20000000 | " + repeated("44", 32)},
      {KeyLogin{filled<LoginSignature>(0x55)}, "17 | 40000000 | " + repeated("55", 64)},
      {KeyRegister{filled<LoginPublicKey>(0x66)}, "18 | 20000000 | " + repeated("66", 32)},
      {KeyRegisterResult{KeyRegistration::Refused, "x"}, "19 | 04000000 | 02 | 0100 78"},
  };
}

// Joins the lists of all three versions, so the tests named after version 1 cover the later kinds
// too. Hello is in it three times, once for each version.
std::vector<Golden> pinnedFrames() {
  auto all = version1Frames();
  for (auto& g : version2Frames()) all.push_back(std::move(g));
  for (auto& g : version3Frames()) all.push_back(std::move(g));
  return all;
}

TEST(MessagesVersion1, EveryKindIsWrittenAsPinned) {
  for (const Golden& g : pinnedFrames()) {
    SCOPED_TRACE(frameKindName(kindOf(g.message)));
    EXPECT_EQ(encodeFrame(g.message), hex(g.frame));
  }
}

TEST(MessagesVersion1, EveryPinnedFrameIsReadBackToTheSameMessage) {
  for (const Golden& g : pinnedFrames()) {
    SCOPED_TRACE(frameKindName(kindOf(g.message)));
    const Bytes frame = hex(g.frame);
    // Everything after the header is taken as the body and the length field is skipped. That field
    // is still checked, because the re-encoded frame is compared with all of the pinned bytes
    // below.
    Decoded d = decode(Frame{static_cast<FrameKind>(frame[0]), Bytes(frame.begin() + kFrameHeaderSize, frame.end())});
    ASSERT_TRUE(d.message) << d.reason;
    EXPECT_EQ(d.message->index(), g.message.index());
    EXPECT_EQ(encodeFrame(*d.message), frame);
  }
}

// A new kind needs its pinned frame above before it can pass.
TEST(MessagesVersion1, EveryKindHasAPinnedFrame) {
  // A set of variant indexes counts the three Hello frames once, so its size reaches the number of
  // alternatives when each kind has a frame and not before.
  std::set<std::size_t> pinned;
  for (const Golden& g : pinnedFrames()) pinned.insert(g.message.index());
  EXPECT_EQ(pinned.size(), std::variant_size_v<Message>);
}

TEST(Hello, AnotherVersionIsReadAndRefusedWithBothNumbers) {
  // Written by hand, since encode would use the layout of today. decode must stop after the
  // version when it does not know it, and not complain about leftover bytes; otherwise the peer
  // would never reach helloProblem and be told both version numbers.
  Bytes body;
  ByteWriter w(body);
  w.u32(kProtocolMagic);
  w.u16(7);
  w.raw(Bytes{0xEE, 0xEE, 0xEE});  // a layout this version does not know
  Decoded d = decode(Frame{FrameKind::Hello, body});
  ASSERT_TRUE(d.message) << d.reason;
  auto problem = helloProblem(std::get<Hello>(*d.message));
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("protocol version 7 is not supported"), std::string::npos) << *problem;
  EXPECT_NE(problem->find("speaks versions 1 to 3"), std::string::npos) << *problem;
}

TEST(Hello, EveryVersionFromTheOldestToTheNewestIsSpoken) {
  for (std::uint16_t v = kOldestProtocolVersion; v <= kProtocolVersion; ++v) {
    Decoded d = decode(encode(Hello{v, "dm"}));
    ASSERT_TRUE(d.message) << d.reason;
    EXPECT_EQ(std::get<Hello>(*d.message).program, "dm");
    EXPECT_FALSE(helloProblem(std::get<Hello>(*d.message))) << "version " << v;
  }
  // One below the oldest and one above the newest, to hold both ends of the range.
  EXPECT_TRUE(helloProblem(Hello{0, "dm"}));
  EXPECT_TRUE(helloProblem(Hello{kProtocolVersion + 1, "dm"}));
}

TEST(Hello, WrongMagicIsNotADrawmasterPeer) {
  Hello h;
  // Sent lowest byte first this is 48 54 54 50, the letters in reading order.
  h.magic = 0x50545448;  // "HTTP"
  auto problem = helloProblem(h);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("magic"), std::string::npos);
  // A default Hello passes, so the refusal above comes from the magic alone.
  EXPECT_FALSE(helloProblem(Hello{}));
}

}  // namespace
}  // namespace dm::net
