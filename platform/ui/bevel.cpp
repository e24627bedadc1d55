#include "platform/ui/bevel.h"

#include "platform/ui/draw.h"

namespace dm::ui {

Bevel::Bevel() { setBounds(0, 0, 50, 50); }

void Bevel::setShape(BevelShape s) {
  if (s == shape_) return;
  shape_ = s;
  invalidate();
}

void Bevel::setStyle(BevelStyle s) {
  if (s == style_) return;
  style_ = s;
  invalidate();
}

// Etched frames and lines are a dark and a light line one pixel apart.
void Bevel::paint(gfx::Canvas& canvas) {
  const bool lowered = style_ == BevelStyle::bsLowered;
  const gfx::TColor dark = lowered ? gfx::clBtnShadow : gfx::clBtnHighlight;
  const gfx::TColor light = lowered ? gfx::clBtnHighlight : gfx::clBtnShadow;
  const int w = width();
  const int h = height();
  switch (shape_) {
    case BevelShape::bsBox: draw::edge(canvas, clientRect(), dark, light); break;
    case BevelShape::bsFrame:
      canvas.frameRect({0, 0, w - 1, h - 1}, dark);
      canvas.frameRect({1, 1, w, h}, light);
      break;
    case BevelShape::bsTopLine:
      canvas.fillRect({0, 0, w, 1}, dark);
      canvas.fillRect({0, 1, w, 2}, light);
      break;
    case BevelShape::bsBottomLine:
      canvas.fillRect({0, h - 2, w, h - 1}, dark);
      canvas.fillRect({0, h - 1, w, h}, light);
      break;
    case BevelShape::bsLeftLine:
      canvas.fillRect({0, 0, 1, h}, dark);
      canvas.fillRect({1, 0, 2, h}, light);
      break;
    case BevelShape::bsRightLine:
      canvas.fillRect({w - 2, 0, w - 1, h}, dark);
      canvas.fillRect({w - 1, 0, w, h}, light);
      break;
  }
}

}  // namespace dm::ui
