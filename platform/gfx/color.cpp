#include "platform/gfx/color.h"

#include <array>

namespace dm::gfx {
namespace {

// The classic desktop scheme, indexed by system colour number.
constexpr std::array<TColor, systemColorCount> classicColors = {
    rgb(192, 192, 192),  // scroll bar
    rgb(0, 128, 128),    // desktop background
    rgb(0, 0, 128),      // active caption
    rgb(128, 128, 128),  // inactive caption
    rgb(192, 192, 192),  // menu
    rgb(255, 255, 255),  // window
    rgb(0, 0, 0),        // window frame
    rgb(0, 0, 0),        // menu text
    rgb(0, 0, 0),        // window text
    rgb(255, 255, 255),  // caption text
    rgb(192, 192, 192),  // active border
    rgb(192, 192, 192),  // inactive border
    rgb(128, 128, 128),  // application workspace
    rgb(0, 0, 128),      // highlight
    rgb(255, 255, 255),  // highlight text
    rgb(192, 192, 192),  // button face
    rgb(128, 128, 128),  // button shadow
    rgb(128, 128, 128),  // grey text
    rgb(0, 0, 0),        // button text
    rgb(192, 192, 192),  // inactive caption text
    rgb(255, 255, 255),  // button highlight
    rgb(0, 0, 0),        // 3-D dark shadow
    rgb(223, 223, 223),  // 3-D light
    rgb(0, 0, 0),        // tooltip text
    rgb(255, 255, 225),  // tooltip background
};

std::array<TColor, systemColorCount> table = classicColors;

}  // namespace

std::optional<TColor> resolveColor(TColor color) {
  if (color >= 0) {
    if (color > 0xFFFFFF) return std::nullopt;
    return color;
  }
  if (color == clInvalid || color < -systemColorCount) return std::nullopt;
  return table[static_cast<std::size_t>(-color - 1)];
}

std::optional<Pixel> systemPixel(TColor color) {
  const auto direct = resolveColor(color);
  if (!direct) return std::nullopt;
  return toPixel(*direct);
}

TColor systemColor(int index) {
  if (index < 0 || index >= systemColorCount) return clInvalid;
  return table[static_cast<std::size_t>(index)];
}

void setSystemColor(int index, TColor direct) {
  if (index < 0 || index >= systemColorCount || direct < 0 || direct > 0xFFFFFF) return;
  table[static_cast<std::size_t>(index)] = direct;
}

void resetSystemColors() { table = classicColors; }

}  // namespace dm::gfx
