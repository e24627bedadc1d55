#pragma once

#include <string>

#include "platform/ui/control.h"

namespace dm::ui {

// A one-line text box with a sunken edge on a window-coloured field. A tab stop;
// while it has the focus it shows a caret after the text and, unless read-only,
// typed characters are appended and Backspace removes the last one.
class Edit : public WinControl {
 public:
  Edit();

  const std::string& text() const { return text_; }
  void setText(std::string text);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }
  // Characters beyond this many are not taken (0: no limit).
  void setMaxLength(std::size_t n) { maxLength_ = n; }
  // Shown in place of every character (a password field); 0 shows the text.
  void setPasswordChar(char c);

  std::function<void(Edit&)> onChange;

  void paint(gfx::Canvas& canvas) override;
  void mousePressed(const MouseEvent& e) override;
  bool keyDown(const KeyEvent& e) override;

 private:
  std::string text_;
  bool readOnly_ = false;
  std::size_t maxLength_ = 0;
  char passwordChar_ = 0;
};

}  // namespace dm::ui
