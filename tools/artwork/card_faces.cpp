#include "tools/artwork/card_faces.h"

#include <utility>
#include <vector>

#include "tools/artwork/court_figures.h"
#include "tools/artwork/rank_glyphs.h"

namespace dm::tools {
namespace {

constexpr int W = kCardWidth, H = kCardHeight;

// Pip columns and rows of the number cards; the lower two rows face down.
constexpr double kLeft = 20.5, kMid = 35.5, kRight = 50.5;
constexpr double kRow1 = 18, kRow2 = 38, kCentre = 48, kRow3 = 58, kRow4 = 78;
constexpr double kPipW = 13, kPipH = 15;

struct Pip {
  double x, y;
};

std::vector<Pip> pipLayout(int rank) {
  const std::vector<Pip> sides2 = {{kLeft, kRow1}, {kRight, kRow1}, {kLeft, kRow4}, {kRight, kRow4}};
  const std::vector<Pip> sides3 = {{kLeft, kRow1},    {kRight, kRow1}, {kLeft, kCentre},
                                   {kRight, kCentre}, {kLeft, kRow4},  {kRight, kRow4}};
  const std::vector<Pip> sides4 = {{kLeft, kRow1}, {kRight, kRow1}, {kLeft, kRow2}, {kRight, kRow2},
                                   {kLeft, kRow3}, {kRight, kRow3}, {kLeft, kRow4}, {kRight, kRow4}};
  auto with = [](std::vector<Pip> base, std::initializer_list<Pip> more) {
    base.insert(base.end(), more);
    return base;
  };
  switch (rank) {
    case 2: return {{kMid, kRow1}, {kMid, kRow4}};
    case 3: return {{kMid, kRow1}, {kMid, kCentre}, {kMid, kRow4}};
    case 4: return sides2;
    case 5: return with(sides2, {{kMid, kCentre}});
    case 6: return sides3;
    case 7: return with(sides3, {{kMid, 33}});
    case 8: return with(sides3, {{kMid, 33}, {kMid, 63}});
    case 9: return with(sides4, {{kMid, kCentre}});
    case 10: return with(sides4, {{kMid, 28}, {kMid, 68}});
    default: return {};
  }
}

std::uint8_t inkFor(Suit suit) { return isRed(suit) ? kRed : kBlack; }

// Rank above a small suit sign, as in the top-left corner; the bottom-right
// corner is the same picture turned round.
Sprite cornerIndex(Suit suit, int rank) {
  Sprite index(12, 27, kWhite);
  const auto& glyph = rankGlyph(rank);
  const int x = static_cast<int>(glyph[0].size()) > 7 ? 0 : 1;
  const std::uint8_t ink = inkFor(suit);
  index.paint(x, 0, glyph, [ink](char c) { return c == 'K' ? ink : -1; });
  drawPip(index, suit, 4.5, 16.5, 9, 10, ink);
  return index;
}

void placeCorners(Sprite& card, const Sprite& index) {
  card.blit(index, 2, 5);
  card.blit(index.rotated180(), W - 2 - index.width(), H - 5 - index.height());
}

void drawPips(Sprite& card, Suit suit, int rank) {
  for (const Pip& p : pipLayout(rank)) {
    drawPip(card, suit, p.x, p.y, kPipW, kPipH, inkFor(suit), p.y > kCentre ? Facing::Down : Facing::Up);
  }
}

void drawAce(Sprite& card, Suit suit) {
  if (suit == Suit::Spades) {
    // The ace of spades carries the deck's one ornate sign: a large spade with
    // a white inline.
    drawPip(card, suit, 35.5, 48, 42, 48, kBlack);
    drawSpadeBody(card, 35.5, 46.5, 34, 40, kWhite);
    drawSpadeBody(card, 35.5, 46.5, 30, 35, kBlack);
    return;
  }
  drawPip(card, suit, 35.5, 48, 28, 32, inkFor(suit));
}

// Each suit dresses its court in its own colours: the robes' red, blue and
// green trade places (faces and lips keep theirs).
void dressForSuit(Sprite& half, Suit suit) {
  constexpr std::uint8_t kSpare = 255;
  switch (suit) {
    case Suit::Hearts: return;
    case Suit::Spades:
      half.replace(kRed, kSpare);
      half.replace(kBlue, kRed);
      half.replace(kSpare, kBlue);
      return;
    case Suit::Diamonds: half.replace(kBlue, kGreen); return;
    case Suit::Clubs:
      half.replace(kRed, kSpare);
      half.replace(kGreen, kRed);
      half.replace(kBlue, kGreen);
      half.replace(kSpare, kBlue);
      return;
  }
}

// The figure sits in a frame between the corner indices, its lower half the
// upper half turned round, with the suit sign beside each head.
void drawCourt(Sprite& card, Suit suit, Court court) {
  constexpr int l = 13, t = 9;
  card.frame(l, t, l + kCourtHalfWidth + 2, t + 2 * kCourtHalfHeight + 2, kBlack);
  Sprite half(kCourtHalfWidth, kCourtHalfHeight, kWhite);
  half.paint(0, 0, courtHalf(court), inkOf);
  if (court != Court::Jester) dressForSuit(half, suit);
  if (court != Court::Jester) drawPip(half, suit, 4.5, 5.5, 8, 9, inkFor(suit));
  card.blit(half, l + 1, t + 1);
  card.blit(half.rotated180(), l + 1, t + 1 + kCourtHalfHeight);
}

Sprite jokerIndex() {
  static const std::vector<std::vector<std::string_view>> letters = {
      {"KKKKK", "...K.", "...K.", "...K.", "K..K.", ".KK.."}, {".KKK.", "K...K", "K...K", "K...K", "K...K", ".KKK."},
      {"K..K.", "K.K..", "KK...", "KK...", "K.K..", "K..K."}, {"KKKK.", "K....", "KKK..", "K....", "K....", "KKKK."},
      {"KKK..", "K..K.", "KKK..", "K.K..", "K..K.", "K..K."},
  };
  Sprite index(12, 40, kWhite);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    index.paint(3, static_cast<int>(i) * 8, letters[i], [](char c) { return c == 'K' ? kRed : -1; });
  }
  return index;
}

}  // namespace

Sprite blankCard(std::uint8_t face, std::uint8_t outside) {
  Sprite card(W, H, face);
  card.frame(0, 0, W, H, kBlack);
  // Rounded corners: the game cuts the three outermost pixels of each corner,
  // so the outline turns inside them.
  const std::pair<int, int> corners[] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};
  for (auto [x, y] : corners) {
    const int dx = x == 0 ? 1 : -1, dy = y == 0 ? 1 : -1;
    card.set(x, y, outside);
    card.set(x + dx, y, outside);
    card.set(x, y + dy, outside);
    card.set(x + dx, y + dy, kBlack);
  }
  return card;
}

Sprite drawCardFace(Suit suit, int rank) {
  Sprite card = blankCard(kWhite);
  placeCorners(card, cornerIndex(suit, rank));
  if (rank == 1) {
    drawAce(card, suit);
  } else if (rank <= 10) {
    drawPips(card, suit, rank);
  } else {
    drawCourt(card, suit, static_cast<Court>(rank - 11));
  }
  return card;
}

Sprite drawJoker() {
  Sprite card = blankCard(kWhite);
  placeCorners(card, jokerIndex());
  drawCourt(card, Suit::Hearts, Court::Jester);
  return card;
}

}  // namespace dm::tools
