/*
 * Plays sounds on the recording backend and checks the log it keeps. Time is the headless UI's
 * clock, which moves only when a waited sound or advance() moves it, so lengths and end times can
 * be compared exactly. Sounds come from the set last given to setSounds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/timer.h"
#include "tests/platform/sound/wave_file.h"

namespace dm::snd::test {
namespace {

namespace fs = std::filesystem;

// Plays on the recording backend, with a current directory of its own.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ui::headless::use());
    ASSERT_TRUE(selectBackend(BackendKind::Recording));
    root = fs::path(::testing::TempDir()) /
           ("sound_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
    previous = fs::current_path();
    // The old directory is saved above before this change, so that TearDown can go back to it.
    fs::current_path(root);
    clearRecorded();
  }
  void TearDown() override {
    stop();
    setSounds({});
    // Leaves the test's directory before deleting it.
    fs::current_path(previous);
    fs::remove_all(root);
  }
  fs::path root;
  fs::path previous;
};

TEST_F(SoundTest, OnlySoundsOfTheGivenSetPlayNeverAFileOfTheCurrentDirectory) {
  // Both files exist on disk with 10 ms of sound, so a recorded length of 40 can only come from
  // the bytes in the set.
  writeWave(root / "here.wav", 10);
  writeWave(root / "given.wav", 10);
  setSounds({{"given.wav", waveOfLength(40)}, {"other.wav", waveOfLength(10)}});
  play("given.wav", Wait::No);
  play("here.wav", Wait::No);
  setSounds({{"other.wav", waveOfLength(10)}});
  play("given.wav", Wait::No);
  play("other.wav", Wait::No);
  const auto log = recorded();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE(log[0].found);
  EXPECT_EQ(log[0].lengthMs, 40) << "the bytes given, not the file of that name beside the program";
  EXPECT_FALSE(log[1].found) << "the current directory is never looked at";
  EXPECT_FALSE(log[2].found) << "a new set replaces the old one";
  EXPECT_TRUE(log[3].found);
}

TEST_F(SoundTest, AWaitedSoundBlocksForItsLengthOnTheUiClockWithoutDispatching) {
  setSounds({{"cpvp1.wav", waveOfLength(250)}});
  ui::Timer t;
  // Dispatching during the 250 ms would have let this timer fire at 100 and 200, so a count of 0
  // shows that no timers ran.
  t.setInterval(100);
  int ticks = 0;
  t.onTimer = [&](ui::Timer&) { ++ticks; };
  const auto start = ui::app().now();
  play("cpvp1.wav", Wait::Yes);
  EXPECT_EQ(ui::app().now() - start, 250);
  EXPECT_EQ(ticks, 0) << "the thread was blocked";
  play("cpvp1.wav", Wait::No);
  EXPECT_EQ(ui::app().now() - start, 250) << "without wait the call returns at once";
  const auto log = recorded();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].name, "cpvp1.wav");
  EXPECT_EQ(log[0].wait, Wait::Yes);
  EXPECT_TRUE(log[0].found);
  EXPECT_EQ(log[0].lengthMs, 250);
  EXPECT_EQ(log[1].wait, Wait::No);
}

TEST_F(SoundTest, ASoundStillPlayingIsCutOffByTheNext) {
  setSounds({{"long.wav", waveOfLength(300)}, {"tick.wav", waveOfLength(50)}});
  play("long.wav", Wait::No);
  // The long sound is cut 100 ms into its 300. The first tick lasts 50 ms of the next 100, so it
  // has ended before the second one starts.
  ui::headless::advance(100);
  play("tick.wav", Wait::No);
  ui::headless::advance(100);
  play("tick.wav", Wait::No);
  const auto log = recorded();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[0].cutOff);
  EXPECT_EQ(log[0].endMs - log[0].startMs, 100);
  EXPECT_FALSE(log[1].cutOff) << "it had ended by itself";
  EXPECT_EQ(log[1].endMs - log[1].startMs, 50);
}

TEST_F(SoundTest, MissingAndUnplayableFilesAreSkippedInSilenceWithoutWaiting) {
  const std::string text = "not a wave file at all";
  // The text is in the set but is no wave data, so it is recorded as not found, just like a
  // missing name.
  setSounds({{"long.wav", waveOfLength(300)}, {"broken.wav", std::vector<std::uint8_t>(text.begin(), text.end())}});
  play("long.wav", Wait::No);
  const auto start = ui::app().now();
  play("missing.wav", Wait::Yes);
  play("broken.wav", Wait::Yes);
  // Wait::Yes must not move the clock when there is nothing to play.
  EXPECT_EQ(ui::app().now(), start);
  const auto log = recorded();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_FALSE(log[1].found);
  EXPECT_FALSE(log[2].found);
  EXPECT_EQ(log[1].lengthMs, 0);
  EXPECT_TRUE(log[0].cutOff) << "asking for another sound silences the one playing";
}

TEST_F(SoundTest, ALongRunKeepsOnlyTheNewestRecords) {
  // None of these names is in a set, yet each call leaves a record. Of 5000 the newest 4096 stay,
  // so the first 904, n0 to n903, are dropped.
  for (int i = 0; i < 5000; ++i) play("n" + std::to_string(i) + ".wav", Wait::No);
  const auto log = recorded();
  ASSERT_EQ(log.size(), 4096u);
  EXPECT_EQ(log.front().name, "n904.wav");
  EXPECT_EQ(log.back().name, "n4999.wav");
}

TEST_F(SoundTest, TheHeadlessUiBringsTheRecordingBackend) { EXPECT_EQ(backendKind(), BackendKind::Recording); }

}  // namespace
}  // namespace dm::snd::test
