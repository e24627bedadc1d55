#pragma once

// The game window's paints against the cheapest thing a frame can cost: one
// memcpy of its whole 492 x 351 surface, in the same run, repeated and
// interleaved. The window is the real TForm1 with the card pictures of the
// built dealdesk.dll, on whatever backend the caller put in force.

#include <optional>

namespace dm::bench {

// Limits for the two ratios; nullopt: printed for reading, not judged.
struct PaintTargets {
  std::optional<double> fullRepaint;
  std::optional<double> countUpStep;
};

// Runs the memcpy, the full repaint and the count-up step and ends with one
// ratio line per paint, each named with `where`. Returns the exit status.
int runGameWindowPaints(int argc, char** argv, const char* where, const PaintTargets& targets);

}  // namespace dm::bench
