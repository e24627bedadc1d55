#include "dealdesk/controls/card_deck.h"

#include <array>
#include <cstdio>

#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/res/card_picture_names.h"

namespace dm {
namespace {

constexpr int kPictureWidth = 71;
constexpr int kPictureHeight = 96;

// The picture of each value, found by name once per picture store: a flashing
// card changes its value on every tick of the count-up.
const gfx::Picture& pictureOfValue(cdCardDeck value) {
  static std::array<const gfx::Picture*, 256> found{};
  static unsigned foundInStore = ~0u;
  if (foundInStore != cardPictureStoreCount()) {
    found.fill(nullptr);
    foundInStore = cardPictureStoreCount();
  }
  const gfx::Picture*& picture = found[value];
  if (!picture) picture = &cardPicture(CardPictureName(value));
  return *picture;
}

}  // namespace

std::string CardPictureName(cdCardDeck value) {
  for (const auto& row : kCardPictureRows) {
    if (row.value == value) return std::string(row.name);
  }
  char text[16];
  const auto widened = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(value)));
  std::snprintf(text, sizeof text, "$%.8x", widened);
  return text;
}

TCardDeck::TCardDeck() {
  setHeight(kPictureHeight);
  setWidth(kPictureWidth);
  setValue(1);
}

void TCardDeck::setValue(cdCardDeck value) {
  if (value == value_) return;
  value_ = value;
  repaint();
}

void TCardDeck::setStretch(bool on) {
  if (on == stretch_) return;
  if (!on) {
    setHeight(kPictureHeight);
    setWidth(kPictureWidth);
  }
  stretch_ = on;
  invalidate();
}

void TCardDeck::paint(gfx::Canvas& canvas) {
  const gfx::Picture& picture = this->picture();
  if (picture.empty()) return;
  if (stretch_) {
    canvas.stretchPicture(clientRect(), picture);
    return;
  }
  paintCorners(canvas, picture);
}

const gfx::Picture& TCardDeck::picture() const { return pictureOfValue(value_); }

ui::Rect TCardDeck::beneathShown(const ui::Rect& clip) const {
  const gfx::Picture& picture = this->picture();
  const bool covers = !stretch_ && picture.width() >= width() && picture.height() >= height();
  if (covers && clip.contains({0, 0})) return {0, 0, 1, 1};
  return clientRect();
}

// The corner colour is read before anything of this paint is drawn. When the
// top-left pixel lies outside the part being repainted there is no colour to
// read; the corners then keep what lay beneath them instead of the picture's
// own corner pixels, which is what a cut corner shows.
void TCardDeck::paintCorners(gfx::Canvas& canvas, const gfx::Picture& picture) {
  const int w = picture.width(), h = picture.height();
  const std::array<gfx::Point, 12> corners = {{
      {0, 0},
      {1, 0},
      {0, 1},
      {w - 1, 0},
      {w - 2, 0},
      {w - 1, 1},
      {w - 1, h - 1},
      {w - 2, h - 1},
      {w - 1, h - 2},
      {0, h - 1},
      {1, h - 1},
      {0, h - 2},
  }};
  const gfx::TColor corner = canvas.pixel(0, 0);
  std::array<gfx::TColor, 12> beneath{};
  if (corner == gfx::clInvalid) {
    for (std::size_t i = 0; i < corners.size(); ++i) beneath[i] = canvas.pixel(corners[i].x, corners[i].y);
  }
  canvas.drawPicture({0, 0}, picture);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    canvas.setPixel(corners[i].x, corners[i].y, corner == gfx::clInvalid ? beneath[i] : corner);
  }
}

}  // namespace dm
