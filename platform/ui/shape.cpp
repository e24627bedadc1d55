/*
 * Draws a rectangle or rounded rectangle over the control's whole client area and reports through
 * opaque whether the figure covers all of it. The setters pass new values through change, and
 * paint reads the fields afresh.
 */
#include "platform/ui/shape.h"

#include <algorithm>

namespace dm::ui {

Shape::Shape() : brushColor_(gfx::clWhite), penColor_(gfx::clBlack) { setBounds(0, 0, 65, 65); }

void Shape::setShape(ShapeType s) { change(shape_, s); }

void Shape::setBrushColor(gfx::TColor c) { change(brushColor_, c); }

void Shape::setPenColor(gfx::TColor c) { change(penColor_, c); }

void Shape::paint(gfx::Canvas& canvas) {
  const Rect r = clientRect();
  if (r.empty()) return;
  if (shape_ == ShapeType::stRoundRect) {
    // A 65x65 shape gets 65 / 4 = 16; a side under 4 pixels gives 0.
    const int s = std::min(r.width(), r.height()) / 4;
    canvas.roundRect(r, s, s, penColor_, brushColor_);
  } else {
    canvas.drawRect(r, penColor_, brushColor_);
  }
}

// A rectangle's outline and inside reach every pixel; a rounded one leaves corners.
bool Shape::opaque() const {
  return shape_ == ShapeType::stRectangle && gfx::toPixel(brushColor_) && gfx::toPixel(penColor_);
}

}  // namespace dm::ui
