// The game window's paints on the headless backend. Targets: a full repaint at
// most 5 times the memcpy of the frame, a count-up step (the credits and five
// flashing cards) at most once.

#include <cstdio>

#include "bench/repaint/game_window_paints.h"
#include "platform/ui/headless/headless.h"

int main(int argc, char** argv) {
  if (!dm::ui::headless::use()) {
    std::fprintf(stderr, "bench_repaint: the headless backend could not be selected\n");
    return 1;
  }
  return dm::bench::runGameWindowPaints(argc, argv, "headless", {.fullRepaint = 5.0, .countUpStep = 1.0});
}
