/*
 * Draws the nine card backs by number. Most are a small function that gives the ink for a point,
 * which `patterned` runs over the field inside the white margin of a blank card. The royal back
 * starts the same way and then paints frames, corners and a medallion on top, so there the order
 * of drawing matters.
 */
#include "tools/artwork/card_backs.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "tools/artwork/card_faces.h"
#include "tools/artwork/palette.h"
#include "tools/artwork/suits.h"

namespace dm::tools {
namespace {

constexpr int W = kCardWidth, H = kCardHeight;
// The patterned field inside the white margin.
constexpr int kFieldL = 4, kFieldT = 4, kFieldR = W - 4, kFieldB = H - 4;

using Pattern = std::function<std::uint8_t(int x, int y)>;

// The pattern gets coordinates counted from the field's corner, x 0 to 62 and y 0 to 87. The black
// frame lies one pixel outside the field and covers none of it.
Sprite patterned(const Pattern& ink) {
  Sprite card = blankCard(kWhite);
  for (int y = kFieldT; y < kFieldB; ++y) {
    for (int x = kFieldL; x < kFieldR; ++x) card.set(x, y, ink(x - kFieldL, y - kFieldT));
  }
  card.frame(kFieldL - 1, kFieldT - 1, kFieldR + 1, kFieldB + 1, kBlack);
  return card;
}

Sprite lattice(std::uint8_t field, std::uint8_t lines, int spacing) {
  return patterned([=](int x, int y) {
    // The added multiple of `spacing` keeps the remainder from going negative where y exceeds x:
    // with spacing 6, the point (0, 1) gives 5999 % 6 = 5.
    const int a = (x + y) % spacing, b = (x - y + 1000 * spacing) % spacing;
    return (a == 0 || b == 0) ? lines : field;
  });
}

Sprite stripes() {
  return patterned([](int x, int y) {
    const int d = (x + y) % 8;
    return d < 3 ? kBlue : (d == 3 || d == 7 ? kWhite : kLightBlue);
  });
}

Sprite checker() {
  return patterned([](int x, int y) {
    if (x % 7 == 3 || y % 7 == 3) return kWhite;
    return ((x / 7 + y / 7) % 2) ? kGreen : kBlack;
  });
}

Sprite scales() {
  return patterned([](int x, int y) {
    const int row = y / 6;
    // Odd rows are shifted by half a scale. Distances are measured from the top middle of each
    // scale, and the dark arc is where their square is 16 to 24.
    const int cx = (x + (row % 2) * 4) % 8 - 4, cy = y % 6;
    const int r2 = cx * cx + cy * cy;
    return (r2 >= 16 && r2 <= 24) ? kDarkRed : kRed;
  });
}

Sprite weave() {
  return patterned([](int x, int y) {
    const bool horizontal = ((x / 6) + (y / 6)) % 2 == 0;
    // Despite its name, this is the position across the strand: 0 is the ochre edge, 5 the black
    // one and 1 to 4 the gold between.
    const int along = horizontal ? y % 6 : x % 6;
    if (along == 0) return kOchre;
    return along == 5 ? kBlack : kGold;
  });
}

Sprite polkaDots() {
  return patterned([](int x, int y) {
    const int cx = x % 10 - 5, cy = y % 10 - 5;
    const int r2 = cx * cx + cy * cy;
    if (r2 <= 4) return kRed;
    return r2 <= 6 ? kDarkRed : kBlack;
  });
}

Sprite waves() {
  return patterned([](int x, int y) {
    const double wave = 2.0 * std::sin(x * 0.45);
    // `floor` rounds down above zero level too, where truncation would widen the first navy band.
    // The lowest value is -2, and negative remainders fall through to light blue, as 5 and 6 do.
    const int band = static_cast<int>(std::floor(y - wave)) % 7;
    return band == 0 ? kNavy : (band == 1 ? kBlue : kLightBlue);
  });
}

Sprite tartan() {
  return patterned([](int x, int y) {
    const bool vx = x % 12 < 3, vy = y % 12 < 3;
    if (x % 12 == 7 || y % 12 == 7) return kGold;
    if (vx && vy) return kBlack;
    return (vx || vy) ? kDarkRed : kRed;
  });
}

// The game's own back: a navy field with a fine gold lattice, a double gold
// frame, gold corner ornaments and a cream medallion holding a spade between a
// heart and a diamond.
Sprite royal() {
  Sprite card = patterned([](int x, int y) {
    const int a = (x + y) % 6, b = (x - y + 600) % 6;
    if (a == 0 && b == 0) return kGold;
    return (a == 0 || b == 0) ? kBlue : kNavy;
  });
  card.frame(kFieldL + 2, kFieldT + 2, kFieldR - 2, kFieldB - 2, kGold);
  card.frame(kFieldL + 4, kFieldT + 4, kFieldR - 4, kFieldB - 4, kOchre);
  // The right and bottom limits are exclusive, so 10 is taken off there against 9 added on the
  // left: 13 and 57 are each nine pixels from the field's outer columns, 4 and 66.
  const std::pair<int, int> corners[] = {{kFieldL + 9, kFieldT + 9},
                                         {kFieldR - 10, kFieldT + 9},
                                         {kFieldL + 9, kFieldB - 10},
                                         {kFieldR - 10, kFieldB - 10}};
  for (auto [x, y] : corners) {
    card.shape(
        x - 3.5, y - 3.5, x + 4.5, y + 4.5,
        [](double u, double v) { return std::abs(u - 0.5) + std::abs(v - 0.5) <= 0.5; }, kGold);
    card.set(x, y, kRed);
  }
  const double cx = W / 2.0, cy = H / 2.0;
  // Each ellipse covers the middle of the one before, so they must go from large to small to leave
  // rings around the cream centre.
  card.ellipse(cx - 20, cy - 28, cx + 20, cy + 28, kOchre);
  card.ellipse(cx - 19, cy - 27, cx + 19, cy + 27, kGold);
  card.ellipse(cx - 16, cy - 24, cx + 16, cy + 24, kDarkRed);
  card.ellipse(cx - 15, cy - 23, cx + 15, cy + 23, kCream);
  drawPip(card, Suit::Spades, cx, cy - 1, 20, 24, kNavy);
  drawPip(card, Suit::Spades, cx, cy - 2, 12, 14, kBlue);
  drawPip(card, Suit::Hearts, cx, cy - 17.5, 8, 8, kRed);
  drawPip(card, Suit::Diamonds, cx, cy + 17, 7, 9, kRed);
  return card;
}

}  // namespace

Sprite drawCardBack(int number) {
  switch (number) {
    case 1: return lattice(kRed, kWhite, 6);
    case 2: return stripes();
    case 3: return checker();
    case 4: return scales();
    case 5: return royal();
    case 6: return weave();
    case 7: return polkaDots();
    case 8: return waves();
    // Back 9 comes here, and so does any number outside 1 to 8.
    default: return tartan();
  }
}

}  // namespace dm::tools
