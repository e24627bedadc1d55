// The terminal program on a real X display, as the display tests start it: a
// home of its own, recorded sounds, and what its script prints of its windows.
#ifndef DM_TESTS_E2E_DISPLAY_RUN_H
#define DM_TESTS_E2E_DISPLAY_RUN_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

namespace dm::test {

struct ShownWindow {
  std::uint64_t x11 = 0;
  int width = 0, height = 0;
};

// The "window ROLE X11ID WIDTH HEIGHT" lines of a script's `print windows`, by role.
std::map<std::string, ShownWindow> windowsIn(const std::string& out);

// $DM_ARTIFACTS, else the current folder.
std::filesystem::path artefactDir();

// `drawmaster ARGS...` on `display` with the SDL backend, its home under `dir`.
std::unique_ptr<ChildProcess> startOnDisplay(const std::vector<std::string>& args, const std::string& display,
                                             const std::filesystem::path& dir,
                                             const std::map<std::string, std::string>& extraEnv = {});

}  // namespace dm::test

#endif
