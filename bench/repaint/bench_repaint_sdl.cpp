// The game window's paints on the SDL backend under Xvfb: each paint ends in
// the frame the X server shows. Printed for reading beside the headless
// figures; the X server's own copy and the round trip to it are part of it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/repaint/game_window_paints.h"
#include "platform/ui/application.h"
#include "tests/e2e/virtual_screen.h"

int main(int argc, char** argv) {
  char folder[] = "/tmp/dm-bench-repaint-XXXXXX";
  if (!::mkdtemp(folder)) {
    std::fprintf(stderr, "bench_repaint_sdl: no temporary folder for the X server's output\n");
    return 1;
  }
  int status = 1;
  {
    const dm::test::GivenOrOwnScreen screen(std::filesystem::path(folder) / "xvfb");
    if (screen.display().empty()) {
      std::fprintf(stderr, "bench_repaint_sdl: no X server to run under (install xvfb or set DM_XVFB_DISPLAY)\n");
    } else if (::setenv("DISPLAY", screen.display().c_str(), 1) != 0 ||
               !dm::ui::selectBackend(dm::ui::BackendKind::Sdl) ||
               dm::ui::app().backendKind() != dm::ui::BackendKind::Sdl) {
      std::fprintf(stderr, "bench_repaint_sdl: SDL could not open the display %s\n", screen.display().c_str());
    } else {
      status = dm::bench::runGameWindowPaints(argc, argv, "SDL under Xvfb", {});
    }
  }
  std::filesystem::remove_all(folder);
  return status;
}
