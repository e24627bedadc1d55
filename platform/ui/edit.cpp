/*
 * Holds one line of 8-bit text that the user edits at its end. Typing and Backspace both go
 * through setText, which applies the length limit, asks for a repaint and notifies; paint then
 * draws the text or its mask, and the caret.
 */
#include "platform/ui/edit.h"

#include "platform/ui/draw.h"
#include "platform/ui/form.h"

namespace dm::ui {

Edit::Edit() {
  setTabStop(true);
  setColor(gfx::clWindow);
  setBounds(0, 0, 121, 21);
}

void Edit::setText(std::string text) {
  // The cut comes before the comparison, so text that differs only beyond the limit raises no
  // onChange.
  if (maxLength_ > 0 && text.size() > maxLength_) text.resize(maxLength_);
  if (text == text_) return;
  text_ = std::move(text);
  invalidate();
  if (onChange) onChange(*this);
}

void Edit::setPasswordChar(char c) { change(passwordChar_, c); }

void Edit::mousePressed(const MouseEvent& e) {
  if (e.button == MouseButton::Left) setFocus();
  Control::mousePressed(e);
}

bool Edit::keyDown(const KeyEvent& e) {
  if (WinControl::keyDown(e)) return true;
  // Returning false leaves the key to the form, which may use it as a dialog key.
  if (readOnly_) return false;
  if (e.key == Key::Backspace) {
    if (!text_.empty()) setText(text_.substr(0, text_.size() - 1));
    return true;
  }
  // Text is 8-bit as the modules keep it: characters beyond Latin-1 are not taken.
  if ((e.key == Key::Character || e.key == Key::Space) && e.ch >= 0x20 && e.ch <= 0xFF && e.ch != 0x7F) {
    if (maxLength_ == 0 || text_.size() < maxLength_) setText(text_ + static_cast<char>(e.ch));
    return true;
  }
  return false;
}

void Edit::paint(gfx::Canvas& canvas) {
  const Rect r = clientRect();
  canvas.fillRect(r, effectivelyEnabled() ? color() : gfx::clBtnFace);
  draw::sunkenEdge(canvas, r);
  const Rect field{3, 2, width() - 3, height() - 2};
  gfx::Font f = font();
  if (!effectivelyEnabled()) f.color = gfx::clGrayText;
  const std::string shown = passwordChar_ ? std::string(text_.size(), passwordChar_) : text_;
  const int tw = f.textWidth(shown);
  const int x = field.left;
  // At a control height of 21 the field is 17 high, so a 13-pixel font starts at y = 2 + (17 - 13)
  // / 2 = 4.
  const int y = field.top + (field.height() - f.textHeight()) / 2;
  gfx::CanvasSaver saver(canvas);
  canvas.clipTo(field);
  canvas.textOut({x, y}, shown, f);
  if (focused()) canvas.fillRect({x + tw, y, x + tw + 1, y + f.textHeight()}, gfx::clWindowText);
}

}  // namespace dm::ui
