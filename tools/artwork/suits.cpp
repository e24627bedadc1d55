/*
 * Describes the suit signs as yes-or-no tests in a unit box, with v growing downwards, and draws
 * them through Sprite::shape. Since the tests know nothing of pixels, one formula serves every pip
 * size, and turning a pip only means turning the coordinates.
 */
#include "tools/artwork/suits.h"

#include <cmath>

namespace dm::tools {
namespace {

// The classic heart curve (x^2 + y^2 - 1)^3 <= x^2 y^3, fitted to the box.
bool heart(double u, double v) {
  const double x = (u - 0.5) * 2.32, y = 1.24 - v * 2.3;
  const double a = x * x + y * y - 1.0;
  return a * a * a - x * x * y * y * y <= 0.0;
}

// A stem that flares out towards the bottom, with curved sides.
bool stem(double u, double v, double from) {
  if (v < from || v > 1.0) return false;
  // f runs from 0 at the top of the stem to 1 at its foot; cubed, it keeps the stem thin until
  // near the end, with a half width growing from 0.035 to 0.255.
  const double f = (v - from) / (1.0 - from);
  return std::abs(u - 0.5) <= 0.035 + 0.22 * f * f * f;
}

// A heart upside down, squeezed into the top 80% of the box: v = 0 reads the heart's tip and v =
// 0.8 its top edge. The rest is left to the stem.
bool spadeBody(double u, double v) { return heart(u, 1.0 - v / 0.8); }

bool spade(double u, double v) { return spadeBody(u, v) || stem(u, v, 0.55); }

bool club(double u, double v) {
  auto disc = [&](double cx, double cy, double r) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; };
  // Closes the gap between the three discs.
  const bool middle = std::abs(u - 0.5) < 0.12 && v > 0.3 && v < 0.68;
  return disc(0.5, 0.25, 0.235) || disc(0.245, 0.57, 0.235) || disc(0.755, 0.57, 0.235) || middle || stem(u, v, 0.6);
}

bool diamond(double u, double v) {
  const double x = std::abs(u - 0.5) / 0.44, y = std::abs(v - 0.5) / 0.5;
  // An exponent just under 1 bends the sides slightly inwards; 1 would make them straight.
  return std::pow(x, 0.92) + std::pow(y, 0.92) <= 1.0;
}

}  // namespace

bool insideSuit(Suit suit, double u, double v) {
  switch (suit) {
    case Suit::Spades: return spade(u, v);
    case Suit::Hearts: return heart(u, v);
    case Suit::Clubs: return club(u, v);
    case Suit::Diamonds: return diamond(u, v);
  }
  return false;
}

void drawPip(Sprite& s, Suit suit, double cx, double cy, double w, double h, std::uint8_t ink, Facing facing) {
  const bool down = facing == Facing::Down;
  s.shape(
      cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2,
      [=](double u, double v) { return down ? insideSuit(suit, 1.0 - u, 1.0 - v) : insideSuit(suit, u, v); }, ink);
}

bool isRed(Suit suit) { return suit == Suit::Hearts || suit == Suit::Diamonds; }

// The box still counts the stem's share, so the body fills only the upper 80% of h.
void drawSpadeBody(Sprite& s, double cx, double cy, double w, double h, std::uint8_t ink) {
  s.shape(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, spadeBody, ink);
}

}  // namespace dm::tools
