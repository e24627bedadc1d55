#include "platform/ui/shape.h"

#include <algorithm>

namespace dm::ui {

Shape::Shape() : brushColor_(gfx::clWhite), penColor_(gfx::clBlack) { setBounds(0, 0, 65, 65); }

void Shape::setShape(ShapeType s) {
  if (s == shape_) return;
  shape_ = s;
  invalidate();
}

void Shape::setBrushColor(gfx::TColor c) {
  if (c == brushColor_) return;
  brushColor_ = c;
  invalidate();
}

void Shape::setBrushStyle(BrushStyle s) {
  if (s == brushStyle_) return;
  brushStyle_ = s;
  invalidate();
}

void Shape::setPenColor(gfx::TColor c) {
  if (c == penColor_) return;
  penColor_ = c;
  invalidate();
}

void Shape::setPenWidth(int w) {
  w = std::max(w, 0);
  if (w == penWidth_) return;
  penWidth_ = w;
  invalidate();
}

void Shape::paint(gfx::Canvas& canvas) {
  int w = width();
  int h = height();
  const bool square =
      shape_ == ShapeType::stSquare || shape_ == ShapeType::stRoundSquare || shape_ == ShapeType::stCircle;
  int x = 0;
  int y = 0;
  if (square) {
    const int s = std::min(w, h);
    x = (w - s) / 2;
    y = (h - s) / 2;
    w = h = s;
  }
  const gfx::TColor fill = brushStyle_ == BrushStyle::bsSolid ? brushColor_ : gfx::clNone;
  const bool rounded = shape_ == ShapeType::stRoundRect || shape_ == ShapeType::stRoundSquare;
  const bool ellipse = shape_ == ShapeType::stEllipse || shape_ == ShapeType::stCircle;
  // A pen wider than one pixel is drawn as rings growing inwards.
  const int rings = std::max(penWidth_, 1);
  for (int i = 0; i < rings; ++i) {
    const Rect r{x + i, y + i, x + w - i, y + h - i};
    if (r.empty()) break;
    const gfx::TColor outline = penWidth_ > 0 ? penColor_ : fill;
    const gfx::TColor inside = i == rings - 1 ? fill : gfx::clNone;
    if (ellipse) {
      canvas.roundRect(r, r.width(), r.height(), outline, inside);
    } else if (rounded) {
      const int s = std::min(w, h) / 4;
      canvas.roundRect(r, s, s, outline, inside);
    } else {
      canvas.drawRect(r, outline, inside);
    }
  }
}

// A rectangle's rings and inside reach every pixel; other figures leave corners.
bool Shape::opaque() const {
  return shape_ == ShapeType::stRectangle && brushStyle_ == BrushStyle::bsSolid && gfx::toPixel(brushColor_) &&
         (penWidth_ <= 0 || gfx::toPixel(penColor_));
}

}  // namespace dm::ui
