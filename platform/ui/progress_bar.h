#pragma once

#include <cstdint>

#include "platform/ui/control.h"

namespace dm::ui {

// A sunken bar filled from the left in blocks of the highlight colour, in
// proportion to position between min and max (clamped).
class ProgressBar : public GraphicControl {
 public:
  ProgressBar();

  std::int64_t min() const { return min_; }
  std::int64_t max() const { return max_; }
  // Sets both ends; max below min is taken as min.
  void setRange(std::int64_t min, std::int64_t max);
  std::int64_t position() const { return position_; }
  void setPosition(std::int64_t position);
  // The filled width in pixels for the current position.
  int filledWidth() const;

  void paint(gfx::Canvas& canvas) override;

 private:
  std::int64_t min_ = 0;
  std::int64_t max_ = 100;
  std::int64_t position_ = 0;
};

}  // namespace dm::ui
