#pragma once

#include "platform/ui/control.h"

namespace dm::ui {

enum class BevelShape { bsFrame, bsTopLine };

// An etched frame or an etched line on the parent's surface (the frames and
// dividing lines of dialogs): the shadow line first, the highlight one pixel
// down and right of it.
class Bevel : public GraphicControl {
 public:
  Bevel();

  void setShape(BevelShape s);

  void paint(gfx::Canvas& canvas) override;

 private:
  BevelShape shape_ = BevelShape::bsFrame;
};

}  // namespace dm::ui
