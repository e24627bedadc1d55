#pragma once

#include "platform/ui/control.h"

namespace dm::ui {

enum class ShapeType { stRectangle, stRoundRect };

// A filled and outlined figure on the parent's surface. The outline is one pixel
// in penColor (black by default), the inside brushColor (white by default).
// A rounded rectangle's corners have a radius of a quarter of its smaller side.
class Shape : public GraphicControl {
 public:
  Shape();

  ShapeType shape() const { return shape_; }
  void setShape(ShapeType s);
  gfx::TColor brushColor() const { return brushColor_; }
  void setBrushColor(gfx::TColor c);
  void setPenColor(gfx::TColor c);

  void paint(gfx::Canvas& canvas) override;
  bool opaque() const override;

 private:
  ShapeType shape_ = ShapeType::stRectangle;
  gfx::TColor brushColor_;
  gfx::TColor penColor_;
};

}  // namespace dm::ui
