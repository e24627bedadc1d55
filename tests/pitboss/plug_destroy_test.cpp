// The end of an instance: the caller's own result goes into "TOPBOARD.DAT".
#include "tests/common/top_ten_fixture.h"
#include "tests/pitboss/pitboss_fixture.h"

namespace dm::test {
namespace {

using S = HostService;

// The relative name leads to the directory the fixture made current, so each test begins without a
// table file.
std::vector<Result> fileResults() { return resultsOf(tableFromFile("TOPBOARD.DAT")); }

TEST_F(PitbossTest, CallerLeavingWithThreeHundredFillsPlaceOneOfANewFile) {
  start(1);
  runtime().setUserHandle(1, "bob");
  command(1, makePlugMessage(smScore, 300));
  // From here the record holds only what PLUGDESTROY calls, so the handle must be asked for
  // exactly once during it.
  runtime().clearCalls();
  PLUGDESTROY(1);
  EXPECT_EQ(readBytes("TOPBOARD.DAT").size(), 660u);
  EXPECT_EQ(fileResults(), padded({{"bob", 300}}));
  const std::vector<HostCall> handles = runtime().callsOf(S::GetUserHandle);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].value, 21u);
  // EndInstance has to be the last service, after the handle has been fetched for the instance.
  EXPECT_EQ(runtime().services().back(), S::EndInstance);
}

TEST_F(PitbossTest, ScoreIsTakenUnsigned) {
  start(1);
  runtime().setUserHandle(1, "max");
  // 255 + 255 * 256 = 65535; read as a signed 16-bit number the score would be -1.
  command(1, std::vector<uint8_t>{1, 0xEC, 0x13, 255, 255, 0, 0});  // smScore, bytes 3-4 = 255, 255
  PLUGDESTROY(1);
  EXPECT_EQ(fileResults(), padded({{"max", 65535}}));
}

TEST_F(PitbossTest, HandleWithoutAZeroIsAllTwentyOneBytesStoredAsFifteen) {
  start(1);
  // With 26 letters the 21 bytes asked for are filled without a closing zero, so the reader must
  // stop by count. The table then keeps the first 15, A to O.
  runtime().setUserHandle(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  command(1, makePlugMessage(smScore, 5));
  PLUGDESTROY(1);
  EXPECT_EQ(fileResults(), padded({{"ABCDEFGHIJKLMNO", 5}}));
}

TEST_F(PitbossTest, InstanceWithoutAScoreRecordsZeroAndStillWritesTheFile) {
  start(1);
  runtime().setUserHandle(1, "idle");
  PLUGDESTROY(1);
  // A result of zero takes no place, so not even the name "idle" appears among the 660 bytes.
  EXPECT_EQ(readBytes("TOPBOARD.DAT"), std::vector<uint8_t>(660, 0));
}

// Each score belongs to its instance. The callers leave in the order 1, 3, 2, so a score shared
// between instances would end up under the wrong name; caller 3's zero adds no row.
TEST_F(PitbossTest, RegressionInterleavedCallersEachRecordTheirOwnScore) {
  start(1);
  start(2);
  start(3);
  runtime().setUserHandle(1, "amy");
  runtime().setUserHandle(2, "bob");
  runtime().setUserHandle(3, "cy");
  command(1, makePlugMessage(smScore, 500));
  command(2, makePlugMessage(smScore, 300));
  PLUGDESTROY(1);
  PLUGDESTROY(3);  // never sent a score: nothing of amy's or bob's
  PLUGDESTROY(2);
  EXPECT_EQ(fileResults(), padded({{"amy", 500}, {"bob", 300}}));
}

TEST_F(PitbossTest, RegressionTopTenRequestIsServedToTheCallerWhoAsked) {
  start(1);
  start(2);
  command(1, makePlugMessage(smTopTen));
  start(3);  // a new caller does not cancel caller 1's request
  runtime().clearCalls();
  // The callers who did not ask are processed first: a request kept in common for all instances
  // would be used up here, before caller 1's turn.
  PLUGPROCESS(2);
  PLUGPROCESS(3);
  EXPECT_TRUE(runtime().callsOf(S::StartPlug).empty());
  PLUGPROCESS(1);
  const std::vector<HostCall> starts = runtime().callsOf(S::StartPlug);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].inst, 1u);
}

TEST_F(PitbossTest, LaterScoreOfTheSameCallerReplacesTheEarlierOne) {
  start(1);
  runtime().setUserHandle(1, "amy");
  command(1, makePlugMessage(smScore, 900));
  // The lower score comes second, so keeping the best score instead of the latest would leave 900
  // in the file.
  command(1, makePlugMessage(smScore, 40));
  PLUGDESTROY(1);
  EXPECT_EQ(fileResults(), padded({{"amy", 40}}));
}

}  // namespace
}  // namespace dm::test
