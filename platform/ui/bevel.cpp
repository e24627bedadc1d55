/*
 * Draws etched shapes from one-pixel shadow and highlight strokes.
 */
#include "platform/ui/bevel.h"

namespace dm::ui {

Bevel::Bevel() { setBounds(0, 0, 50, 50); }

void Bevel::setShape(BevelShape s) { change(shape_, s); }

void Bevel::paint(gfx::Canvas& canvas) {
  const int w = width();
  const int h = height();
  switch (shape_) {
    case BevelShape::bsFrame:
      // Each frame is one pixel short: at 50 x 50 the shadow covers 0 to 49, the highlight 1 to
      // 50.
      canvas.frameRect({0, 0, w - 1, h - 1}, gfx::clBtnShadow);
      canvas.frameRect({1, 1, w, h}, gfx::clBtnHighlight);
      break;
    case BevelShape::bsTopLine:
      canvas.fillRect({0, 0, w, 1}, gfx::clBtnShadow);
      canvas.fillRect({0, 1, w, 2}, gfx::clBtnHighlight);
      break;
  }
}

}  // namespace dm::ui
