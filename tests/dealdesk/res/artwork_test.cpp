/*
 * Checks the artwork at three stages: the pictures in memory, the BMP files found in
 * DM_PICTURES_DIR, and the output of the command-line tool run anew. The in-memory catalogue is
 * built once and shared, and card() maps a value to its entry, value 1 being entry 0. Values 1 to
 * 52 split into suit (value - 1) / 13 and rank (value - 1) % 13 + 1, while 53 is the joker and 54
 * to 62 are the backs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include "dealdesk/res/card_picture_names.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/png.h"
#include "tools/artwork/catalogue.h"
#include "tools/artwork/contact_sheet.h"
#include "tools/artwork/palette.h"

namespace dm::tools {
namespace {

using gfx::Picture;
using gfx::TColor;

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector and no error, so a missing picture surfaces
  // as a mismatch in the byte comparison.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<Artwork>& artwork() {
  // Built on first use and kept until the process ends, so references returned by card() stay
  // valid.
  static const std::vector<Artwork> all = allArtwork();
  return all;
}

// The value must lie between 1 and the catalogue size, as the index is not checked and 0 would
// wrap round to a huge one.
const Artwork& card(int value) { return artwork()[static_cast<std::size_t>(value - 1)]; }

std::set<TColor> coloursOf(const Picture& p) {
  std::set<TColor> out;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) out.insert(p.colorAt(x, y));
  }
  return out;
}

Picture rotated(const Picture& p) {
  Picture out(p.width(), p.height());
  for (int y = 0; y < p.height(); ++y) {
    // A half turn: on a 71 by 96 card pixel (0, 0) goes to (70, 95).
    for (int x = 0; x < p.width(); ++x) out.at(p.width() - 1 - x, p.height() - 1 - y) = p.at(x, y);
  }
  return out;
}

TColor ink(Ink i) { return gfx::rgb(kPalette[i].r, kPalette[i].g, kPalette[i].b); }

// Separate blobs of `colour` inside the pip field (4-connected).
int blobs(const Picture& p, TColor colour, const gfx::Rect& field) {
  // A flood fill with its own stack. Two pips that share an edge would merge into one blob and
  // lower the count, while pips that meet at a corner stay separate.
  std::vector<char> seen(static_cast<std::size_t>(p.width() * p.height()), 0);
  int count = 0;
  for (int y = field.top; y < field.bottom; ++y) {
    for (int x = field.left; x < field.right; ++x) {
      if (seen[static_cast<std::size_t>(y * p.width() + x)] || p.colorAt(x, y) != colour) continue;
      ++count;
      std::vector<gfx::Point> stack = {{x, y}};
      while (!stack.empty()) {
        const auto q = stack.back();
        stack.pop_back();
        // Neighbours are pushed unchecked, so the field test has to come before the pixel and seen
        // lookups.
        if (!field.contains(q) || p.colorAt(q.x, q.y) != colour) continue;
        auto& s = seen[static_cast<std::size_t>(q.y * p.width() + q.x)];
        // Pixels are marked when popped, not when pushed, so one can be on the stack several
        // times; the later copies are dropped here.
        if (s) continue;
        s = 1;
        stack.insert(stack.end(), {{q.x + 1, q.y}, {q.x - 1, q.y}, {q.x, q.y + 1}, {q.x, q.y - 1}});
      }
    }
  }
  return count;
}

TEST(ArtworkTest, CatalogueHoldsTheCardsInValueOrderThenTheOtherPictures) {
  // Fatal on a mismatch, because card() below indexes the catalogue without a check.
  ASSERT_EQ(artwork().size(), static_cast<std::size_t>(DM_PICTURE_COUNT));
  for (const auto& row : dm::kCardPictureRows) {
    std::string upper(row.name);
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(card(row.value).name, upper);
  }
  EXPECT_EQ(card(53).name, "CDJOKER");
  EXPECT_EQ(card(58).name, "CDCARDBACK5");
}

TEST(ArtworkTest, EveryCardIs71By96) {
  for (int v = 1; v <= 62; ++v) {
    EXPECT_EQ(card(v).picture.width(), 71) << card(v).name;
    EXPECT_EQ(card(v).picture.height(), 96) << card(v).name;
  }
}

TEST(ArtworkTest, AceToTenOfSpadesAndClubsAreBlackAndWhiteTheRestSixteenColours) {
  for (int v = 1; v <= 62; ++v) {
    // Value 27 gives suit 2 and rank 1, a black and white ace; value 37 gives suit 2 and rank 11,
    // a court card with sixteen colours.
    const int suit = (v - 1) / 13, rank = (v - 1) % 13 + 1;
    const bool mono = v <= 52 && (suit == 0 || suit == 2) && rank <= 10;
    EXPECT_EQ(card(v).depth, mono ? gfx::BmpDepth::Bits1 : gfx::BmpDepth::Bits4) << card(v).name;
    const auto colours = coloursOf(card(v).picture);
    if (mono) {
      EXPECT_EQ(colours, (std::set<TColor>{gfx::clBlack, gfx::clWhite})) << card(v).name;
    }
  }
}

TEST(ArtworkTest, EncodingKeepsEveryPixelExactly) {
  for (const auto& a : artwork()) {
    Picture decoded;
    ASSERT_EQ(gfx::decodeBmp(encodeArtwork(a), decoded), gfx::BmpError::None) << a.name;
    EXPECT_TRUE(decoded == a.picture) << a.name << " has a colour outside its palette";
    const auto bytes = encodeArtwork(a);
    // Offset 28 is the 14-byte file header plus 14 bytes into the info header. The enum's numeric
    // value serves as the bit count.
    EXPECT_EQ(bytes[28], static_cast<int>(a.depth)) << a.name;  // biBitCount
  }
}

TEST(ArtworkTest, HeartsAndDiamondsAreRedSpadesAndClubsHaveNoRed) {
  for (int v = 1; v <= 52; ++v) {
    const int suit = (v - 1) / 13, rank = (v - 1) % 13 + 1;
    if (rank > 10) continue;  // court figures carry red robes in every suit
    const bool red = suit == 1 || suit == 3;
    EXPECT_EQ(coloursOf(card(v).picture).count(ink(kRed)), red ? 1u : 0u) << card(v).name;
  }
}

TEST(ArtworkTest, NumberCardsShowAsManyPipsAsTheirRank) {
  // Right and bottom are exclusive in the scan, so it covers columns 14 to 56 and rows 8 to 87.
  // The index signs outside would otherwise be counted as pips.
  const gfx::Rect field{14, 8, 57, 88};  // between the corner indices
  for (int suit = 0; suit < 4; ++suit) {
    const TColor colour = (suit == 1 || suit == 3) ? ink(kRed) : gfx::clBlack;
    for (int rank = 2; rank <= 10; ++rank) {
      const auto& a = card(suit * 13 + rank);
      EXPECT_EQ(blobs(a.picture, colour, field), rank) << a.name;
    }
  }
}

// Cards without a sign on the middle row read the same either way up: the
// lower half's signs and index face down.
TEST(ArtworkTest, CardsWithoutAMiddleRowReadTheSameTurnedRound) {
  for (int suit = 0; suit < 4; ++suit) {
    for (int rank : {2, 4, 10, 11, 12, 13}) {
      const auto& a = card(suit * 13 + rank);
      EXPECT_TRUE(rotated(a.picture) == a.picture) << a.name;
    }
  }
  EXPECT_TRUE(rotated(card(53).picture) == card(53).picture);
}

TEST(ArtworkTest, CardOutlineTurnsInsideTheCutCorners) {
  for (int v = 1; v <= 62; ++v) {
    // (1, 1) and (69, 94) lie one pixel in from opposite corners of the 71 by 96 card; (35, 0) and
    // (0, 48) are the middles of the top and left edges.
    const Picture& p = card(v).picture;
    EXPECT_EQ(p.colorAt(1, 1), gfx::clBlack) << card(v).name;
    EXPECT_EQ(p.colorAt(69, 94), gfx::clBlack) << card(v).name;
    EXPECT_EQ(p.colorAt(35, 0), gfx::clBlack) << card(v).name;
    EXPECT_EQ(p.colorAt(0, 48), gfx::clBlack) << card(v).name;
  }
}

TEST(ArtworkTest, NineDifferentBacksAndCourtsInManyColours) {
  std::set<std::vector<std::uint8_t>> backs;
  // Equal encodings collapse in the set, so nine entries mean that no two of the values 54 to 62
  // look alike.
  for (int v = 54; v <= 62; ++v) backs.insert(encodeArtwork(card(v)));
  EXPECT_EQ(backs.size(), 9u);
  // The first twelve values are jack, queen and king of the four suits; 53 is the joker and 58 one
  // of the backs.
  for (int v : {11, 12, 13, 24, 25, 26, 37, 38, 39, 50, 51, 52, 53, 58}) {
    EXPECT_GE(coloursOf(card(v).picture).size(), 6u) << card(v).name;
  }
}

TEST(ArtworkTest, EachSuitDressesItsCourtsDifferently) {
  for (int rank = 11; rank <= 13; ++rank) {
    std::set<std::vector<std::uint8_t>> faces;
    for (int suit = 0; suit < 4; ++suit) faces.insert(encodeArtwork(card(suit * 13 + rank)));
    EXPECT_EQ(faces.size(), 4u) << rank;
  }
}

struct ButtonCase {
  std::string_view name;
  int glyph;
};

TEST(ArtworkTest, ButtonPicturesHoldNormalAndGreyedGlyphOnOlive) {
  // Olive is the background of the button glyphs and is handed to greyed() together with the
  // normal glyph.
  const TColor olive = gfx::rgb(128, 128, 0);
  const ButtonCase cases[] = {{"BTNABOUT", 16}, {"BTNSOUND", 16}, {"BTNEXIT", 18}};
  for (const auto& c : cases) {
    const auto it =
        std::find_if(artwork().begin(), artwork().end(), [&](const Artwork& a) { return a.name == c.name; });
    ASSERT_NE(it, artwork().end()) << c.name;
    const Picture& p = it->picture;
    ASSERT_EQ(p.width(), 2 * c.glyph) << c.name;
    ASSERT_EQ(p.height(), c.glyph) << c.name;
    EXPECT_EQ(p.colorAt(0, 0), olive) << c.name;
    Picture normal(c.glyph, c.glyph);
    Picture grey(c.glyph, c.glyph);
    // The picture holds two square glyphs side by side, 36 by 18 for BTNEXIT. The left one is
    // greyed again here and has to reproduce the right one exactly.
    gfx::Canvas(normal).drawPicture({0, 0}, p, {0, 0, c.glyph, c.glyph});
    gfx::Canvas(grey).drawPicture({0, 0}, p, {c.glyph, 0, 2 * c.glyph, c.glyph});
    EXPECT_TRUE(grey == gfx::greyed(normal, olive)) << c.name;
    EXPECT_GE(coloursOf(normal).size(), 4u) << c.name;
  }
}

TEST(ArtworkTest, IconAndMessageBoxPicturesAre32By32) {
  for (std::string_view name : {"DMICON", "MBWARNING", "MBINFORMATION", "MBERROR"}) {
    const auto it = std::find_if(artwork().begin(), artwork().end(), [&](const Artwork& a) { return a.name == name; });
    ASSERT_NE(it, artwork().end()) << name;
    EXPECT_EQ(it->picture.width(), 32) << name;
    EXPECT_EQ(it->picture.height(), 32) << name;
    EXPECT_EQ(it->depth, gfx::BmpDepth::Bits4) << name;
    const bool keyed = name != "DMICON";  // a window icon has no transparent colour
    EXPECT_EQ(coloursOf(it->picture).count(gfx::rgb(128, 128, 0)), keyed ? 1u : 0u) << name;
  }
}

TEST(BuiltPicturesTest, BuildWroteEveryPictureAsItsEncoding) {
  for (const auto& a : artwork()) {
    EXPECT_EQ(readFile(std::filesystem::path(DM_PICTURES_DIR) / (a.name + ".bmp")), encodeArtwork(a)) << a.name;
  }
}

TEST(BuiltPicturesTest, ToolRerunWritesIdenticalBytes) {
  // The process id keeps simultaneous runs apart. The directory is removed beforehand, so
  // leftovers cannot be counted and the tool has to create it itself.
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("artwork_rerun_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // The command goes through a shell, so both paths are quoted in case they contain spaces.
  const std::string command = std::string("\"") + DM_ARTWORK_TOOL + "\" \"" + dir.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(readFile(entry.path()), readFile(std::filesystem::path(DM_PICTURES_DIR) / entry.path().filename()))
        << entry.path().filename();
  }
  // The loop sees just the files that were written; a picture the tool left out is caught by this
  // count.
  EXPECT_EQ(files, artwork().size());
  std::filesystem::remove_all(dir);
}

TEST(BuiltPicturesTest, ToolWithoutArgumentsFailsWithUsage) {
  const int status = std::system((std::string("\"") + DM_ARTWORK_TOOL + "\" 2>/dev/null").c_str());
  // system() returns a wait status, and the exit code can be taken from it only after a normal
  // exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(ContactSheetTest, SheetShowsEachPictureAtItsScale) {
  const std::vector<Artwork> two(artwork().begin(), artwork().begin() + 2);
  const Picture sheet = contactSheet(two, 4, 2);
  // First card's top-left pixel lands at the gap, scaled 4x: its outline pixel (2, 0) at (8+8, 8).
  EXPECT_EQ(sheet.colorAt(8 + 8, 8), gfx::clBlack);
  // With a gap of 8 and a scale of 4, card pixel (35, 48) fills the 4 by 4 block starting at (148,
  // 200). The extra 1 samples inside that block, at (148, 201).
  EXPECT_EQ(sheet.colorAt(8 + 4 * 35, 8 + 4 * 48 + 1), card(1).picture.colorAt(35, 48));
  const char* dir = std::getenv("DM_ARTIFACTS");
  // The full sheet is left on disk for viewing, in DM_ARTIFACTS if set and otherwise in the
  // current directory.
  const auto out = std::filesystem::path(dir ? dir : ".") / "artwork-contact-1x.png";
  EXPECT_EQ(gfx::writePng(out, contactSheet(artwork(), 1, 13)), std::nullopt);
}

}  // namespace
}  // namespace dm::tools
