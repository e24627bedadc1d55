/*
 * Builds the full list of named pictures and encodes each as a bitmap. Sprites hold palette
 * indices; they are drawn first, turned into true-colour pictures through the palette, and stored
 * with a name and a bit depth. `encodeArtwork` later uses that depth to decide whether to pass the
 * palette along, so the depth chosen for a picture must suit the colours it contains.
 */
#include "tools/artwork/catalogue.h"

#include <cctype>

#include "dealdesk/res/card_picture_names.h"
#include "platform/gfx/canvas.h"
#include "tools/artwork/card_backs.h"
#include "tools/artwork/card_faces.h"
#include "tools/artwork/glyphs.h"
#include "tools/artwork/palette.h"

namespace dm::tools {
namespace {

gfx::TColor colourOf(std::uint8_t ink) {
  const Rgb c = kPalette[ink];
  return gfx::rgb(c.r, c.g, c.b);
}

std::vector<gfx::TColor> paletteColours() {
  std::vector<gfx::TColor> out;
  // The counter is a byte, so the loop ends only while the palette has fewer than 256 entries.
  for (std::uint8_t i = 0; i < kPalette.size(); ++i) out.push_back(colourOf(i));
  return out;
}

gfx::Picture toPicture(const Sprite& s) {
  gfx::Picture p(s.width(), s.height());
  gfx::Canvas canvas(p);
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) canvas.setPixel(x, y, colourOf(s.at(x, y)));
  }
  return p;
}

// Normal glyph on the left, its greyed copy on the right, as the buttons expect.
gfx::Picture buttonPicture(const Sprite& glyph) {
  const gfx::Picture normal = toPicture(glyph);
  const gfx::Picture grey = gfx::greyed(normal, colourOf(kOlive));
  gfx::Picture both(2 * glyph.width(), glyph.height());
  gfx::Canvas canvas(both);
  canvas.drawPicture({0, 0}, normal);
  canvas.drawPicture({glyph.width(), 0}, grey);
  return both;
}

std::string upper(std::string_view name) {
  std::string out(name);
  // `toupper` is undefined for negative values, which a plain `char` can hold, hence the cast to
  // unsigned first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

Sprite cardSprite(int value) {
  // Values run through 13 ranks for each suit: 27 gives suit 2, rank 1, and 52 gives suit 3, rank
  // 13. After the joker at 53, the backs follow, so 54 is back 1 and 62 is back 9.
  if (value <= 52) return drawCardFace(static_cast<Suit>((value - 1) / 13), (value - 1) % 13 + 1);
  if (value == 53) return drawJoker();
  return drawCardBack(value - 53);
}

// Ace to 10 of Spades and Clubs are black and white.
bool twoColour(int value) {
  const int suit = (value - 1) / 13, rank = (value - 1) % 13 + 1;
  return value <= 52 && (suit == 0 || suit == 2) && rank <= 10;
}

}  // namespace

std::vector<Artwork> allArtwork() {
  std::vector<Artwork> out;
  for (const auto& row : dm::kCardPictureRows) {
    const bool mono = twoColour(row.value);
    out.push_back(
        {upper(row.name), toPicture(cardSprite(row.value)), mono ? gfx::BmpDepth::Bits1 : gfx::BmpDepth::Bits4});
  }
  // These names are kept as they are, while the card names above are put in upper case.
  const auto add = [&](std::string_view name, gfx::Picture picture) {
    out.push_back({std::string(name), std::move(picture), gfx::BmpDepth::Bits4});
  };
  add(dm::kAboutButtonPicture, buttonPicture(aboutGlyph()));
  add(dm::kSoundButtonPicture, buttonPicture(soundGlyph()));
  add(dm::kExitButtonPicture, buttonPicture(exitGlyph()));
  add(dm::kWindowIconPicture, toPicture(windowIcon()));
  add(dm::kWarningPicture, toPicture(warningPicture()));
  add(dm::kInformationPicture, toPicture(informationPicture()));
  add(dm::kErrorPicture, toPicture(errorPicture()));
  return out;
}

std::vector<std::uint8_t> encodeArtwork(const Artwork& art) {
  if (art.depth == gfx::BmpDepth::Bits1) return gfx::encodeBmp(art.picture, art.depth);
  // The palette is built on the first call that needs it and then shared by later ones.
  static const std::vector<gfx::TColor> palette = paletteColours();
  return gfx::encodeBmp(art.picture, art.depth, palette);
}

}  // namespace dm::tools
