#pragma once

#include "platform/ui/control.h"

namespace dm::ui {

enum class ShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
enum class BrushStyle { bsSolid, bsClear };

// A filled and outlined figure on the parent's surface. The outline is penWidth
// pixels in penColor (black by default), the inside brushColor (white by default).
// A rounded rectangle's corners have a radius of a quarter of its smaller side.
class Shape : public GraphicControl {
 public:
  Shape();

  ShapeType shape() const { return shape_; }
  void setShape(ShapeType s);
  gfx::TColor brushColor() const { return brushColor_; }
  void setBrushColor(gfx::TColor c);
  BrushStyle brushStyle() const { return brushStyle_; }
  void setBrushStyle(BrushStyle s);
  gfx::TColor penColor() const { return penColor_; }
  void setPenColor(gfx::TColor c);
  int penWidth() const { return penWidth_; }
  void setPenWidth(int w);

  void paint(gfx::Canvas& canvas) override;
  bool opaque() const override;

 private:
  ShapeType shape_ = ShapeType::stRectangle;
  gfx::TColor brushColor_;
  BrushStyle brushStyle_ = BrushStyle::bsSolid;
  gfx::TColor penColor_;
  int penWidth_ = 1;
};

}  // namespace dm::ui
