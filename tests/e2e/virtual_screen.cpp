#include "tests/e2e/virtual_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace dm::test {

VirtualScreen::VirtualScreen(int width, int height, const std::filesystem::path& outputPrefix, int dpi) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  // -displayfd: the server takes a free display number and writes it to us.
  // -noreset: a server whose last client leaves resets itself for some 40 ms
  // and refuses whoever connects meanwhile.
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0",
                               std::to_string(width) + "x" + std::to_string(height) + "x24", "-dpi",
                               std::to_string(dpi), "-nolisten", "tcp", "-noreset"},
      std::map<std::string, std::string>{}, outputPrefix, ready[1]);
  ::close(ready[1]);
  std::string number;
  pollfd p{ready[0], POLLIN, 0};
  while (::poll(&p, 1, 10000) == 1) {
    char c = 0;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (!number.empty()) display_ = ":" + number;
}

GivenOrOwnScreen::GivenOrOwnScreen(const std::filesystem::path& outputPrefix) {
  if (const char* given = std::getenv("DM_XVFB_DISPLAY"); given && *given) {
    display_ = given;
    return;
  }
  own_.emplace(1280, 1024, outputPrefix);
  display_ = own_->display();
}

}  // namespace dm::test
