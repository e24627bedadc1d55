// The fonts the terminal window names for opening before it is made are every
// font its controls draw with, so its first frame waits for no face.
#include "terminal/terminal_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/headless/headless.h"

namespace dm::term {
namespace {

bool sameFace(const gfx::Font& a, const gfx::Font& b) {
  return a.name == b.name && a.style == b.style && a.height == b.height;
}

// Every control below `parent`, the hidden ones too (the login form, Retry).
void eachControl(const ui::WinControl& parent, const std::function<void(const ui::Control&)>& visit) {
  for (const auto& child : parent.children()) {
    visit(*child);
    if (auto* inner = dynamic_cast<const ui::WinControl*>(child.get())) eachControl(*inner, visit);
  }
}

TEST(TerminalWindowTest, NamesEveryFontItsControlsDrawWith) {
  ui::headless::use();
  TerminalWindow window;
  window.showTrouble(Trouble::Unreachable, "connection refused by 127.0.0.1:1");
  const std::vector<gfx::Font> named = TerminalWindow::fonts();
  int controls = 0;
  eachControl(window, [&](const ui::Control& c) {
    ++controls;
    const gfx::Font& f = c.font();
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const gfx::Font& n) { return sameFace(n, f); }))
        << f.name << " " << static_cast<int>(f.style) << " " << f.height << " is not among the window's fonts";
  });
  EXPECT_GT(controls, static_cast<int>(window.children().size())) << "the login form's controls were visited";
}

}  // namespace
}  // namespace dm::term
