// PLUGTYPE, PLUGCOMMAND, PLUGPROCESS and the stubs, watched through the host runtime.
#include <dlfcn.h>

#include "runtime_api/plugin_loader.h"
#include "tests/pitboss/pitboss_fixture.h"

namespace dm::test {
namespace {

using S = HostService;

// Builds a message of `length` bytes: the marker 1, the code with its low byte first, then zeros.
// The three writes are not guarded, so `length` must be at least 3; shorter messages are spelled
// out by hand. With smScore, 0x13EC, the first bytes are 1, 0xEC, 0x13.
std::vector<uint8_t> header(uint16_t code, std::size_t length) {
  std::vector<uint8_t> bytes(length, 0);
  bytes[0] = 1;
  bytes[1] = static_cast<uint8_t>(code & 0xFF);
  bytes[2] = static_cast<uint8_t>(code >> 8);
  return bytes;
}

TEST_F(PitbossTest, PlugTypeNamesTheGameAndWritesFourteenBytes) {
  // Six bytes more than PLUGTYPE may write, filled with 0x55, so a write past the fourteenth byte
  // shows up at index 14.
  char buffer[20];
  std::memset(buffer, 0x55, sizeof buffer);
  EXPECT_EQ(PLUGTYPE(7, buffer), 3);
  // The explicit length makes both closing zeros part of the comparison: twelve characters of name
  // and two zeros are fourteen bytes.
  EXPECT_EQ(std::string(buffer, 14), std::string("dealdesk.dll\0\0", 14));
  EXPECT_EQ(buffer[14], 0x55);  // nothing past the fourteen bytes
  // An ASSERT, because the lines below index the first two calls.
  ASSERT_EQ(runtime().services(), (std::vector<S>{S::SetTitle, S::SetInstanceData}));
  EXPECT_EQ(runtime().calls()[0].text, "Video Poker Game");
  EXPECT_EQ(runtime().calls()[1].inst, 7u);
  EXPECT_NE(runtime().calls()[1].address, nullptr);
}

// One request and what it must bring about: the code and length of the single answer, and the
// value handed to SetCommandResult.
struct AnswerCase {
  uint16_t code;
  std::size_t deliveredLength;
  uint16_t answer;
  uint16_t answerLength;
  uint16_t commandResult;
};

TEST_F(PitbossTest, EveryKnownCodeGetsItsAnswerLengthAndCommandResult) {
  // Of these requests only smClose sets the command result to 1. The shortest score, 5 bytes, and
  // the shortest top ten request, 7 bytes, are the smallest lengths that still get an answer; one
  // byte less is covered by the test of short messages.
  const AnswerCase cases[] = {
      {smOpen, 3, smOpenAck, 3, 0},         {smClose, 3, smCloseAck, 3, 1},        {smResync, 3, smReannounce, 250, 0},
      {smResync, 45, smReannounce, 250, 0}, {smResync, 250, smReannounce, 250, 0}, {smScore, 45, smScoreAck, 250, 0},
      {smScore, 5, smScoreAck, 250, 0},     {smTopTen, 45, smTopTenAck, 250, 0},   {smTopTen, 7, smTopTenAck, 250, 0},
  };
  start(1);
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << ", length " << c.deliveredLength);
    runtime().clearCalls();
    std::vector<uint8_t> message = header(c.code, c.deliveredLength);
    // A 5-byte score ends at index 4, so it has no byte 5 to fill.
    if (c.deliveredLength > 5) message[5] = 0xEE;  // receivers ignore reserved bytes
    EXPECT_EQ(command(1, message), 1);
    const std::vector<HostCall> sent = runtime().callsOf(S::SendData);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, c.answerLength);
    // header() leaves everything after the code zero, so this also shows that neither the score
    // nor the 0xEE of the request is echoed.
    EXPECT_EQ(sent[0].bytes, header(c.answer, c.answerLength));
    const std::vector<HostCall> results = runtime().callsOf(S::SetCommandResult);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value, c.commandResult);
    std::vector<S> services = runtime().services();
    // How often and where the instance data is fetched is left open here; the other four services
    // must come in exactly this order.
    std::erase(services, S::GetInstanceData);
    EXPECT_EQ(services, (std::vector<S>{S::BeginCommand, S::SendData, S::SetCommandResult, S::EndCommand}));
  }
}

TEST_F(PitbossTest, MarkerIsNotChecked) {
  start(1);
  command(1, std::vector<uint8_t>{0, 0, 0});  // smOpen without the marker
  const std::vector<HostCall> sent = runtime().callsOf(S::SendData);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, header(smOpenAck, 3));
}

TEST_F(PitbossTest, UnknownCodesAndShortMessagesOnlyOpenAndCloseTheCommand) {
  // Answer codes are not requests, a score needs 5 bytes and a top ten request 7, and the last two
  // messages are too short to hold a code.
  const std::vector<std::vector<uint8_t>> messages = {
      header(7, 3),
      header(smOpenAck, 3),
      header(smCloseAck, 3),
      header(smScoreAck, 250),
      header(smTopTenAck, 250),
      header(smReannounce, 250),
      header(smScore, 4),
      header(smTopTen, 6),
      {1, 0},
      {},
  };
  start(1);
  for (const auto& message : messages) {
    SCOPED_TRACE(testing::Message() << "length " << message.size());
    runtime().clearCalls();
    EXPECT_EQ(command(1, message), 1);
    // Nothing is filtered out here, so a message that is turned down must not even fetch the
    // instance data.
    EXPECT_EQ(runtime().services(), (std::vector<S>{S::BeginCommand, S::EndCommand}));
  }
}

// A request is only noted by PLUGCOMMAND and served by the next PLUGPROCESS. Two requests before
// that call merge into one start, and serving it uses it up, so the second PLUGPROCESS starts
// nothing.
TEST_F(PitbossTest, TwoTopTenRequestsStartTheViewerOnce) {
  start(1);
  std::vector<uint8_t> request = header(smTopTen, 45);
  request[6] = 0;  // the flag is not acted on
  command(1, request);
  command(1, request);
  EXPECT_EQ(PLUGPROCESS(1), 0);
  const std::vector<HostCall> starts = runtime().callsOf(S::StartPlug);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].text, "topboard.dll");
  EXPECT_EQ(starts[0].text2, "");
  runtime().clearCalls();
  PLUGPROCESS(1);
  EXPECT_TRUE(runtime().callsOf(S::StartPlug).empty());
}

TEST_F(PitbossTest, ProcessMapsThePollStatus) {
  // Only status 1 becomes 2. The values 7 and 65535 rule out a mapping that treats every nonzero
  // status alike.
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 0}, {1, 2}, {7, 0}, {65535, 0}};
  start(1);
  for (const auto& [status, result] : cases) {
    runtime().setPollStatus(1, status);
    EXPECT_EQ(PLUGPROCESS(1), result) << "status " << status;
  }
}

TEST_F(PitbossTest, DroppedLinkStillServesAPendingTopTenRequest) {
  start(1);
  command(1, makePlugMessage(smTopTen));
  runtime().setPollStatus(1, 1);
  // The result 2 must not cut the call short: the same PLUGPROCESS still has to start the viewer.
  EXPECT_EQ(PLUGPROCESS(1), 2);
  EXPECT_EQ(runtime().callsOf(S::StartPlug).size(), 1u);
}

TEST_F(PitbossTest, StubsAnswerTheirConstantsAndCallNothing) {
  // start() empties the call record, so the last check sees only what the stubs themselves did.
  start(1);
  EXPECT_EQ(module_.entry<PlugDialogFn>("PLUGDIALOG")(1, 0), 1);
  EXPECT_EQ(module_.entry<PlugDialogFn>("PLUGDIALOG")(1, 0xFFFF), 1);
  EXPECT_EQ(module_.entry<PlugDataFn>("PLUGDATA")(1, 5, 6), 1);
  EXPECT_EQ(module_.entry<PlugUniqueFn>("PLUGUNIQUE")(1, 5, 6), 1);
  EXPECT_EQ(module_.entry<PlugButtonFn>("PLUGBUTTON")(1, 0), 0);
  EXPECT_EQ(module_.entry<PlugButtonFn>("PLUGBUTTON")(1, 1), 0);
  EXPECT_EQ(module_.entry<PitbossMouseFn>("PLUGMOUSE")(1, 1, 2, 3), 0);
  module_.entry<PlugActivateFn>("PLUGACTIVATE")(1, 1);
  module_.entry<PlugPaintFn>("PLUGPAINT")(1, 1, 2);
  module_.entry<PlugResizeFn>("PLUGRESIZE")(1, 1, 2);
  EXPECT_TRUE(runtime().calls().empty());
}

TEST_F(PitbossTest, ExportsExactlyItsEntryPoints) {
  std::set<std::string> expected;
  for (const ExportRow& e : PitbossEntryPoints::exports) expected.insert(e.name);
  // Comparing whole sets catches an extra exported symbol as well as a missing one.
  EXPECT_EQ(definedDynamicSymbols(module_.path()), expected);
  // RTLD_NOLOAD yields a handle only for a module that is already loaded, which the fixture has
  // seen to. The handle counts as one more reference, hence the dlclose at the end.
  void* handle = ::dlopen(module_.path().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(PitbossEntryPoints::lookUp(handle).firstMissing(), nullptr);
  ::dlclose(handle);
}

}  // namespace
}  // namespace dm::test
