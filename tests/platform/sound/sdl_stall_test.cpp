// A waited sound on an audio device that stops taking samples: SDL's disk
// driver writes into a pipe that nobody reads, so the queue never drains.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "platform/sound/sound.h"
#include "platform/ui/headless/headless.h"
#include "tests/platform/sound/wave_file.h"

namespace dm::snd::test {
namespace {

bool sdlHasAudioDriver(std::string_view name) {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (name == SDL_GetAudioDriver(i)) return true;
  return false;
}

TEST(SdlSoundStall, AWaitedSoundEndsAfterItsLengthAndTheMarginWhenTheDeviceStalls) {
  if (!sdlHasAudioDriver("disk")) GTEST_SKIP() << "this SDL has no disk audio driver";
  std::signal(SIGPIPE, SIG_IGN);
  const auto dir = std::filesystem::path(::testing::TempDir());
  const auto pipe = dir / "stalled-device.fifo";
  std::filesystem::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened for reading and never read: the driver's writes stop once the pipe is full.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
  setenv("DM_SOUND_WAIT_MARGIN_MS", "300", 1);
  ASSERT_TRUE(ui::headless::use());
  ASSERT_TRUE(selectBackend(BackendKind::Sdl));
  setSounds({{"four_seconds.wav", waveOfLength(4000)}});

  const auto start = std::chrono::steady_clock::now();
  play("four_seconds.wav", Wait::Yes);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(took.count(), 4000) << "the whole length is waited for";
  EXPECT_LT(took.count(), 4000 + 300 + 1500) << "then no longer than the margin, with room for a slow machine";
  stop();
  ::close(reader);
}

}  // namespace
}  // namespace dm::snd::test
