#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"

namespace dm::test {

// Every test runs on the headless backend and leaves no modal handler behind.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ui::headless::use()) << "another UI backend is already in force";
    gfx::resetSystemColors();
  }
  void TearDown() override { ui::headless::onModal({}); }
};

// A shown form of a given client size with a plain background, fully painted.
class TestForm : public ui::Form {
 public:
  TestForm(int w, int h, gfx::TColor background) {
    setColor(background);
    setClientSize(w, h);
    show();
    ui::app().processPaints();
  }
  // Paints what is scheduled, as the event loop would.
  void settle() { ui::app().processPaints(); }
  gfx::TColor at(int x, int y) const { return ui::headless::pixel(*this, x, y); }
};

// What message boxes showed; each is answered with its OK button.
struct BoxLog {
  struct Box {
    std::string text;
    ui::MessageKind kind;
    std::string caption;
  };
  std::vector<Box> boxes;

  void install() {
    ui::headless::onModal([this](ui::Form& modal) {
      auto* box = dynamic_cast<ui::MessageBox*>(&modal);
      ASSERT_NE(box, nullptr);
      boxes.push_back({box->text(), box->kind(), box->caption()});
      box->setModalResult(ui::ModalResult::mrOk);
    });
  }
};

// Direct colour a system colour shows as now.
inline gfx::TColor shown(gfx::TColor c) { return *gfx::resolveColor(c); }

}  // namespace dm::test
