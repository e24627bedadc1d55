#include "terminal/display_scale.h"

#include <gtest/gtest.h>

namespace dm::term {
namespace {

struct Case {
  int setting;
  std::optional<double> dpi;
  int width, height;
  int expected;
};

TEST(DisplayScaleTest, TheSettingElseTheDensityAsFarAsTheGameFits) {
  const Case cases[] = {
      {0, std::nullopt, 3840, 2160, 1},  // the display does not say
      {0, 96, 1920, 1080, 1},
      {0, 100, 1280, 1024, 1},
      {0, 144, 1920, 1080, 2},
      {0, 192, 1920, 1080, 2},
      {0, 192, 3840, 2160, 2},
      {0, 288, 3840, 2160, 3},
      {0, 384, 3840, 2160, 4},
      {0, 500, 3840, 2160, 4},  // never past 4x
      {0, 192, 800, 600, 1},    // 2x would not fit the game window
      {0, 384, 1920, 1080, 2},  // 4x asked, 2x is what fits
      {3, 96, 800, 600, 3},     // a setting is taken as it is
      {1, 384, 3840, 2160, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseScale(c.setting, c.dpi, c.width, c.height), c.expected)
        << "setting " << c.setting << ", " << (c.dpi ? *c.dpi : 0) << " dpi, " << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace dm::term
