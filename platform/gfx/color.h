#pragma once

#include <cstdint>
#include <optional>

namespace dm::gfx {

// A colour as the game's code names it. 0 or more is a direct colour $00BBGGRR
// (red in the lowest byte); a negative value names system colour -value - 1,
// looked up in the live system-colour table each time it is drawn.
using TColor = std::int32_t;

// A surface pixel: 0xAARRGGBB in a native 32-bit word (alpha always 0xFF on
// canvases), the layout SDL calls ARGB8888.
using Pixel = std::uint32_t;

constexpr TColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours: -(index + 1), the classic desktop's colour numbers.
constexpr TColor clScrollBar = -1;
constexpr TColor clBackground = -2;
constexpr TColor clActiveCaption = -3;
constexpr TColor clInactiveCaption = -4;
constexpr TColor clMenu = -5;
constexpr TColor clWindow = -6;
constexpr TColor clWindowFrame = -7;
constexpr TColor clMenuText = -8;
constexpr TColor clWindowText = -9;
constexpr TColor clCaptionText = -10;
constexpr TColor clActiveBorder = -11;
constexpr TColor clInactiveBorder = -12;
constexpr TColor clAppWorkSpace = -13;
constexpr TColor clHighlight = -14;
constexpr TColor clHighlightText = -15;
constexpr TColor clBtnFace = -16;
constexpr TColor clBtnShadow = -17;
constexpr TColor clGrayText = -18;
constexpr TColor clBtnText = -19;
constexpr TColor clInactiveCaptionText = -20;
constexpr TColor clBtnHighlight = -21;
constexpr TColor cl3DDkShadow = -22;
constexpr TColor cl3DLight = -23;
constexpr TColor clInfoText = -24;
constexpr TColor clInfoBk = -25;
constexpr int systemColorCount = 25;

// "No colour": a transparent text background; drawing with it draws nothing.
constexpr TColor clNone = 0x1FFFFFFF;
// What a pixel read outside the clip (or outside the surface) yields. Drawing
// with it draws nothing.
constexpr TColor clInvalid = INT32_MIN;

// The direct colour $00BBGGRR for `color`, resolving a system colour through the
// table now; nullopt for clNone, clInvalid, an unknown system index or any
// other value above $00FFFFFF.
std::optional<TColor> resolveColor(TColor color);

// The direct colour of a surface pixel (alpha dropped).
constexpr TColor fromPixel(Pixel p) {
  return rgb(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}

constexpr Pixel pixelOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (Pixel{r} << 16) | (Pixel{g} << 8) | Pixel{b};
}

// resolveColor as a surface pixel with alpha 0xFF. Direct colours, what most
// drawing uses, are converted here without a call; systemPixel looks a system
// colour (a negative value) up in the live table.
std::optional<Pixel> systemPixel(TColor color);
inline std::optional<Pixel> toPixel(TColor color) {
  if (color < 0) return systemPixel(color);
  if (color > 0xFFFFFF) return std::nullopt;
  const auto c = static_cast<std::uint32_t>(color);
  return pixelOf(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16));
}

// The live system-colour table (UI thread only). `index` is 0..systemColorCount-1,
// i.e. -color - 1; out-of-range indexes are ignored / read as clInvalid.
TColor systemColor(int index);
void setSystemColor(int index, TColor direct);
// Restores the classic desktop values (button face 192,192,192, shadow 128,128,128,
// highlight 255,255,255, window 255,255,255, window text 0,0,0, ...).
void resetSystemColors();

}  // namespace dm::gfx
