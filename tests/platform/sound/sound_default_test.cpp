// Which sound backend a process gets when nobody chooses one: the one that
// matches its UI. Each test runs in a process of its own (one per ctest case).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock/clock.h"
#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"

namespace dm::snd::test {
namespace {

TEST(SoundDefaultTest, AHeadlessUiRecordsSoundOnItsOwnClock) {
  ::unsetenv("DM_SOUND_BACKEND");
  ASSERT_TRUE(ui::headless::use());
  EXPECT_EQ(backendKind(), BackendKind::Recording);
  EXPECT_EQ(&clk::processClock(), &ui::app().clock());
  EXPECT_EQ(clk::processDevices(), clk::Devices::Recorded);
}

}  // namespace
}  // namespace dm::snd::test
