#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "tests/platform/sound/wave_file.h"

namespace dm::snd::test {
namespace {

// No audio device here: SDL is pointed at a driver that does not exist, as on a
// machine without sound hardware. Playing must then be silent and never wait.
TEST(SdlSound, WithoutADeviceSoundsAreSkippedWithoutWaiting) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_TRUE(ui::headless::use());
  ASSERT_TRUE(selectBackend(BackendKind::Sdl));
  setSounds({{"two_seconds.wav", waveOfLength(2000)}});
  const auto start = std::chrono::steady_clock::now();
  play("two_seconds.wav", Wait::Yes);
  play("two_seconds.wav", Wait::No);
  stop();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  EXPECT_EQ(backendKind(), BackendKind::Sdl);
  EXPECT_TRUE(recorded().empty());
}

// ALSA is there but its device is not: libasound's report of every step of the
// search gives way to one line of ours.
TEST(SdlSound, AMissingAlsaDeviceIsOneLineOfOurs) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "dm-no-such-pcm", 1);
  ASSERT_TRUE(ui::headless::use());
  ASSERT_TRUE(selectBackend(BackendKind::Sdl));
  ::testing::internal::CaptureStderr();
  play("none.wav", Wait::No);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no sound device: playing silently\n");
}

}  // namespace
}  // namespace dm::snd::test
