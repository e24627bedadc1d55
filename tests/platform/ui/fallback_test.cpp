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

}  // namespace
}  // namespace dm::ui::test
