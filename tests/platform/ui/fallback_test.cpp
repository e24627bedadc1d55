#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/ui.h"

namespace dm::ui::test {
namespace {

// SDL asked for, but no display to open: the process runs headless rather than not at all.
TEST(BackendFallback, WithoutADisplayTheSdlBackendFallsBackToHeadless) {
  setenv("DISPLAY", ":9876", 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_TRUE(selectBackend(BackendKind::Sdl));
  EXPECT_EQ(app().backendKind(), BackendKind::Headless);
  EXPECT_FALSE(selectBackend(BackendKind::Sdl)) << "the choice is made once per process";
  Form form;
  form.setClientSize(20, 20);
  form.show();
  app().processPending();
  EXPECT_NE(form.nativeWindow(), nullptr);
}

// SDL's own stand-ins for a display show nothing: they count as no display.
TEST(BackendFallback, SdlsInvisibleVideoDriversCountAsNoDisplay) {
  for (const char* driver : {"offscreen", "dummy"}) {
    SCOPED_TRACE(driver);
    // The backend is chosen once per process: each driver gets a process of its own.
    EXPECT_EXIT(
        {
          setenv("DISPLAY", ":9876", 1);
          setenv("SDL_VIDEODRIVER", driver, 1);
          selectBackend(BackendKind::Sdl);
          std::exit(app().backendKind() == BackendKind::Headless ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "cannot open the display");
  }
}

}  // namespace
}  // namespace dm::ui::test
