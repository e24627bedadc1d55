// PLUGDLLSIZE and PLUGNEXTDLL: naming and measuring the client files.
#include "tests/common/named_pipe.h"
#include "tests/pitboss/pitboss_fixture.h"

namespace dm::test {
namespace {

// The index gives the sizes in the total test: cpvp1.wav at 1 gets 101 bytes, cpvp7.wav at 7 gets
// 701. Files are handed out in a different order.
const std::vector<std::string> kListOrder = {"dealdesk.dll", "cpvp1.wav", "cpvp2.wav", "cpvp3.wav",
                                             "cpvp4.wav",    "cpvp5.wav", "cpvp6.wav", "cpvp7.wav"};

// What one PLUGNEXTDLL call gave back; the defaulted equality compares the result and both names
// at once.
struct Handed {
  uint16_t result;
  std::string name;
  std::string name2;
  bool operator==(const Handed&) const = default;
};

class ClientFiles : public PitbossTest {
 protected:
  // The buffers start filled with letters, so a name the call leaves unwritten shows up as 13 of
  // them and not as empty. Thirteen bytes just fit "dealdesk.dll" and its terminator, and strnlen
  // stops at the end if there is none.
  Handed next(uint32_t inst) {
    char name[13], name2[13];
    std::memset(name, 'x', sizeof name);
    std::memset(name2, 'y', sizeof name2);
    const uint16_t result = PLUGNEXTDLL(inst, name, 13, name2, 13);
    return {result, std::string(name, ::strnlen(name, 13)), std::string(name2, ::strnlen(name2, 13))};
  }
  void makeFile(const std::string& name, std::size_t size) {
    writeBytes(dir.file(name), std::vector<uint8_t>(size, 7));
  }
};

TEST_F(ClientFiles, NineCallsHandOutEveryFileOnceWithCpvp1Sixth) {
  start(1);
  const std::vector<std::string> order = {"dealdesk.dll", "cpvp2.wav", "cpvp3.wav", "cpvp4.wav",
                                          "cpvp5.wav",    "cpvp1.wav", "cpvp6.wav", "cpvp7.wav"};
  for (const std::string& file : order) EXPECT_EQ(next(1), (Handed{1, file, file}));
  // With all eight files given out, the ninth call returns 0 and two empty names; the tenth shows
  // that the list does not start over.
  EXPECT_EQ(next(1), (Handed{0, "", ""}));
  EXPECT_EQ(next(1), (Handed{0, "", ""}));
}

TEST_F(ClientFiles, TwoInstancesHandOutIndependently) {
  start(1);
  // Uses up instance 1 before instance 2 starts, so the checks below would catch a position shared
  // by both or reset by the second start.
  for (int i = 0; i < 8; ++i) next(1);
  start(2);
  EXPECT_EQ(next(2), (Handed{1, "dealdesk.dll", "dealdesk.dll"}));
  EXPECT_EQ(next(1).result, 0);
  EXPECT_EQ(next(2).name, "cpvp2.wav");
}

TEST_F(ClientFiles, MeasuringBetweenHandOutsChangesNothingAboutWhatComesNext) {
  start(1);
  next(1);
  PLUGDLLSIZE(1);
  EXPECT_EQ(next(1).name, "cpvp2.wav");
}

TEST_F(ClientFiles, TotalIsTheSumOfWhatIsThereMeasuredEveryCall) {
  start(1);
  EXPECT_EQ(PLUGDLLSIZE(1), 0u) << "no files";
  makeFile("dealdesk.dll", 4321);
  EXPECT_EQ(PLUGDLLSIZE(1), 4321u) << "only the client module";
  uint32_t total = 4321;
  for (std::size_t i = 1; i < kListOrder.size(); ++i) {
    makeFile(kListOrder[i], 100 * i + 1);
    total += static_cast<uint32_t>(100 * i + 1);
  }
  EXPECT_EQ(PLUGDLLSIZE(1), total) << "all eight";
  EXPECT_EQ(PLUGDLLSIZE(1), total) << "again";
  std::filesystem::remove(dir.file("cpvp4.wav"));
  // cpvp4.wav has index 4, so it held 100 * 4 + 1 = 401 bytes.
  EXPECT_EQ(PLUGDLLSIZE(1), total - 401) << "one removed";
}

TEST_F(ClientFiles, ADirectoryInPlaceOfAFileCountsNothing) {
  start(1);
  std::filesystem::create_directory(dir.file("cpvp3.wav"));
  makeFile("cpvp1.wav", 10);
  EXPECT_EQ(PLUGDLLSIZE(1), 10u);
}

TEST_F(ClientFiles, NamedPipeInPlaceOfAFileCountsNothingWithoutWaitingForAWriter) {
  start(1);
  const NamedPipe pipe(dir.file("cpvp6.wav"));
  ASSERT_TRUE(pipe.ok());
  makeFile("cpvp2.wav", 25);
  uint32_t total = 0;
  // Opening a named pipe for reading normally blocks until a writer opens it, so the call is
  // checked for returning at all before its total is.
  EXPECT_TRUE(pipe.returnsOnItsOwn([&] { total = PLUGDLLSIZE(1); }));
  EXPECT_EQ(total, 25u);
}

TEST_F(ClientFiles, WithoutPlugTypeThereIsNothingToHandOut) {
  EXPECT_EQ(PLUGDLLSIZE(9), 0u);
  // The failed call must still empty both names, or the filler letters would come back.
  EXPECT_EQ(next(9), (Handed{0, "", ""}));
}

}  // namespace
}  // namespace dm::test
