#pragma once

#include <string>

#include "platform/gfx/picture.h"
#include "platform/ui/button.h"

namespace dm::ui {

// A windowless button with a glyph (and an optional caption) that never takes the
// focus: raised while up, sunk while the left button is held on it with the pointer
// over it; a click is a left press and release over it. The glyph follows BitBtn's
// rules (images side by side, key colour transparent, greyed when disabled).
class SpeedButton : public GraphicControl {
 public:
  SpeedButton();

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  const gfx::Picture& glyph() const { return glyph_; }
  void setGlyph(const gfx::Picture& glyph);
  int numGlyphs() const { return numGlyphs_; }

  bool down() const { return down_; }

  void paint(gfx::Canvas& canvas) override;
  void mousePressed(const MouseEvent& e) override;
  void mouseReleased(const MouseEvent& e) override;
  void mouseMoved(const MoveEvent& e) override;

 private:
  void setDown(bool on);

  std::string caption_;
  gfx::Picture glyph_;
  int numGlyphs_ = 1;
  bool down_ = false;
  bool tracking_ = false;
};

}  // namespace dm::ui
