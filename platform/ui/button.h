#pragma once

#include <string>

#include "platform/gfx/picture.h"
#include "platform/ui/form.h"

namespace dm::ui {

// A classic push button with a raised 3-D edge that sinks while the left button is
// held on it (and the pointer is over it). It takes the focus on a left press; Space
// or Enter while it has the focus clicks it. The form's Enter clicks the default
// button, Escape the cancel button. A click sets the form's modal result when
// its own is not mrNone. A new button is a tab stop, 75 x 25.
class Button : public WinControl {
 public:
  Button();

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  bool isDefault() const { return default_; }
  void setDefault(bool on);
  bool cancel() const { return cancel_; }
  void setCancel(bool on) { cancel_ = on; }
  void setModalResult(ModalResult r) { modalResult_ = r; }

  // Whether the face is drawn pushed in now.
  bool down() const { return down_; }

  void paint(gfx::Canvas& canvas) override;
  void mousePressed(const MouseEvent& e) override;
  void mouseReleased(const MouseEvent& e) override;
  void mouseMoved(const MoveEvent& e) override;
  void clicked() override;
  bool keyDown(const KeyEvent& e) override;

 protected:
  // Draws the face inside the edge: the caption centred, greyed when disabled,
  // moved one pixel right and down while down.
  virtual void paintFace(gfx::Canvas& canvas, const Rect& face);
  void paintEdge(gfx::Canvas& canvas);

 private:
  void joinedForm(Form& form) override { form.enrol(*this); }
  void setDown(bool on);
  bool framed() const;

  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
  bool down_ = false;
  bool tracking_ = false;
  ModalResult modalResult_ = ModalResult::mrNone;
};

// A push button with a picture. The glyph holds numGlyphs() images of equal width
// side by side: the first for the normal state, the second (if any) for the disabled
// state, which is otherwise drawn greyed from the first. Pixels of the key colour
// (draw::kTransparentKey) are transparent. The caption stands right of the glyph,
// 4 pixels away; the pair is centred.
class BitBtn : public Button {
 public:
  const gfx::Picture& glyph() const { return glyph_; }
  // Copies the picture; numGlyphs becomes 2 when it is twice as wide as high, else 1.
  void setGlyph(const gfx::Picture& glyph);
  int numGlyphs() const { return numGlyphs_; }

 protected:
  void paintFace(gfx::Canvas& canvas, const Rect& face) override;

 private:
  gfx::Picture glyph_;
  int numGlyphs_ = 1;
};

}  // namespace dm::ui
