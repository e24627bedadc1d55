#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"

namespace dm::ui::test {

// Every test runs on the headless backend and leaves no answers or handlers behind.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(headless::use()) << "another UI backend is already in force"; }
  void TearDown() override {
    headless::onModal({});
    headless::clearAnswers();
  }
};

// A shown form of a given client size with a plain background.
class TestForm : public Form {
 public:
  TestForm(int w, int h, gfx::TColor background = gfx::clBtnFace) {
    setColor(background);
    setClientSize(w, h);
    show();
    app().processPending();
  }
};

// A windowless control that fills itself with one colour and writes down what reaches it.
class Probe : public GraphicControl {
 public:
  explicit Probe(gfx::TColor fill = gfx::clRed, std::vector<std::string>* log = nullptr) : fill_(fill), log_(log) {}
  void paint(gfx::Canvas& c) override {
    ++paints;
    c.fillRect(clientRect(), fill_);
  }
  void mousePressed(const MouseEvent& e) override { note("press", e); }
  void mouseReleased(const MouseEvent& e) override { note("release", e); }
  void clicked() override { note("click"); }
  void doubleClicked() override { note("dblclick"); }
  int paints = 0;

 private:
  void note(const char* what, const MouseEvent& e) {
    static const char* names[] = {"L", "R", "M"};
    note(std::string(what) + names[static_cast<int>(e.button)] + "@" + std::to_string(e.pos.x) + "," +
         std::to_string(e.pos.y));
  }
  void note(const std::string& what) {
    if (log_) log_->push_back(name() + ":" + what);
  }
  gfx::TColor fill_;
  std::vector<std::string>* log_;
};

// The same for a windowed control.
class WinProbe : public WinControl {
 public:
  explicit WinProbe(gfx::TColor fill = gfx::clBlue, std::vector<std::string>* log = nullptr) : fill_(fill), log_(log) {}
  void paint(gfx::Canvas& c) override {
    ++paints;
    if (fill_ != gfx::clNone) c.fillRect(clientRect(), fill_);
  }
  void mousePressed(const MouseEvent&) override { note("press"); }
  void mouseReleased(const MouseEvent&) override { note("release"); }
  void clicked() override { note("click"); }
  int paints = 0;

 private:
  void note(const std::string& what) {
    if (log_) log_->push_back(name() + ":" + what);
  }
  gfx::TColor fill_;
  std::vector<std::string>* log_;
};

}  // namespace dm::ui::test
