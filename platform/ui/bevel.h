#pragma once

#include "platform/ui/control.h"

namespace dm::ui {

enum class BevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum class BevelStyle { bsLowered, bsRaised };

// A 3-D box, an etched frame or an etched line on the parent's surface (the frames
// and dividing lines of dialogs). Lowered boxes have the shadow top and left.
class Bevel : public GraphicControl {
 public:
  Bevel();

  BevelShape shape() const { return shape_; }
  void setShape(BevelShape s);
  BevelStyle style() const { return style_; }
  void setStyle(BevelStyle s);

  void paint(gfx::Canvas& canvas) override;

 private:
  BevelShape shape_ = BevelShape::bsBox;
  BevelStyle style_ = BevelStyle::bsLowered;
};

}  // namespace dm::ui
