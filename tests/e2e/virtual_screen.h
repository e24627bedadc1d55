// An X server of a test's own (Xvfb) with a screen of the size the test needs,
// on a display number the server picks itself, gone with the object.
#ifndef DM_TESTS_E2E_VIRTUAL_SCREEN_H
#define DM_TESTS_E2E_VIRTUAL_SCREEN_H

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/child_process.h"

namespace dm::test {

class VirtualScreen {
 public:
  // Starts Xvfb; display() is empty when it did not come up within 10 s.
  VirtualScreen(int width, int height, const std::filesystem::path& outputPrefix, int dpi = 96);
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

// The X server a run was given ($DM_XVFB_DISPLAY, as ./run test sets it), else
// a 1280x1024 screen of its own under `outputPrefix`; display() is empty when
// neither is there.
class GivenOrOwnScreen {
 public:
  explicit GivenOrOwnScreen(const std::filesystem::path& outputPrefix);
  const std::string& display() const { return display_; }

 private:
  std::optional<VirtualScreen> own_;
  std::string display_;
};

}  // namespace dm::test

#endif
