#pragma once
// The one 16-colour palette of every 16-colour picture, and the names of its
// entries. Two-colour pictures use black and white only.

#include <array>
#include <cstdint>

namespace dm::tools {

struct Rgb {
  std::uint8_t r, g, b;
};

enum Ink : std::uint8_t {
  kBlack,
  kWhite,
  kRed,
  kDarkRed,
  kGold,
  kOchre,
  kBlue,
  kNavy,
  kSkin,
  kLightGrey,
  kGrey,
  kGreen,
  kLightBlue,
  kPink,
  kCream,
  kOlive,
};

inline constexpr std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},
    {255, 255, 255},
    {212, 16, 32},
    {120, 0, 16},
    {244, 196, 48},
    {168, 108, 16},
    {28, 76, 204},
    {14, 24, 100},
    {252, 214, 176},
    {208, 208, 208},
    {128, 128, 128},
    {0, 136, 64},
    {120, 168, 244},
    {248, 168, 168},
    {255, 244, 216},
    {128, 128, 0},
}};

// Pixel-art key: one character per ink, '.' (and anything else) leaves a pixel alone.
//   K black  W white  R red  r dark red  Y gold  y ochre  B blue  b navy
//   S skin   l light grey  g grey  G green  L light blue  P pink  C cream  O olive
int inkOf(char c);

}  // namespace dm::tools
