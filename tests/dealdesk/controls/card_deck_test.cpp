/*
 * Checks a control that paints one playing card, looked up by name in a picture store that tests
 * can replace. A card value becomes a name, the name finds a decoded picture, and the control
 * paints it on a headless form whose pixels are read back. At natural size twelve corner pixels
 * are cut and take a colour from beneath, while a stretched card shows the whole picture. Tests
 * settle the form before they count presents or read dirty areas, since a pending first paint
 * would blur the result.
 */
#include "dealdesk/controls/card_deck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "dealdesk/controls/card_pictures.h"
#include "platform/gfx/bmp.h"
#include "platform/res/resources.h"
#include "tests/dealdesk/controls/controls_fixture.h"

namespace dm::test {
namespace {

using gfx::Picture;
using gfx::TColor;

constexpr TColor kFelt = gfx::rgb(0, 96, 32);
// Three pixels at each corner of a 71 x 96 picture, whose last column is 70 and last row 95.
constexpr std::array<std::pair<int, int>, 12> kCorners = {{
    {0, 0},
    {1, 0},
    {0, 1},
    {70, 0},
    {69, 0},
    {70, 1},
    {70, 95},
    {69, 95},
    {70, 94},
    {0, 95},
    {1, 95},
    {0, 94},
}};

bool isCorner(int x, int y) {
  for (auto [cx, cy] : kCorners) {
    if (cx == x && cy == y) return true;
  }
  return false;
}

// A 71 x 96 picture of one colour whose twelve corner pixels are white, so a
// corner that is not cut shows.
Picture solid(TColor body) {
  Picture p(71, 96, body);
  for (auto [x, y] : kCorners) p.at(x, y) = *gfx::toPixel(gfx::clWhite);
  return p;
}

// Packs the pictures as 24-bit bitmaps into a resource image. The store must hold its own copy,
// because `bytes` ends with this function.
res::Resources storeOf(const std::vector<std::pair<std::string, Picture>>& pictures) {
  res::ResourceWriter writer;
  for (const auto& [name, picture] : pictures) writer.addPicture(name, gfx::encodeBmp(picture, gfx::BmpDepth::Bits24));
  const auto bytes = writer.finish();
  return res::Resources::copy(bytes);
}

Picture modulePicture(std::string_view name) { return cardPicture(name); }

// Base of the tests that paint. Its helpers compare whole areas and report a total, so one wrong
// pixel fails the test without flooding the log.
class CardDeckTest : public ControlsTest {
 protected:
  void TearDown() override {
    // The store outlives a single test. Without this reset, pictures set by one test would still
    // serve the next, and tests that compare with modulePicture without setting a store would
    // depend on the running order.
    setCardPictureStore({});
    ControlsTest::TearDown();
  }

  // Every pixel of the control's 71 x 96 picture area at (x0, y0) in `form`:
  // the picture, its corners `corner`.
  void expectPicture(const TestForm& form, int x0, int y0, const Picture& picture, TColor corner) {
    // The assertion leaves only this helper, not the calling test. It stops a missing picture from
    // being used as the expected image.
    ASSERT_FALSE(picture.empty());
    int wrong = 0;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 71; ++x) {
        const TColor want = isCorner(x, y) ? corner : picture.colorAt(x, y);
        // The count rises only on a mismatch, because && skips it otherwise. Every wrong pixel is
        // counted, but just the first five are named.
        if (form.at(x0 + x, y0 + y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  void expectBlank(const TestForm& form, const gfx::Rect& r, TColor colour) {
    int wrong = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) wrong += form.at(x, y) != colour;
    }
    EXPECT_EQ(wrong, 0) << "pixels differing from the background";
  }
};

struct NameCase {
  int value;
  const char* name;
};

TEST(CardPictureNameTest, TableRowsThenSignedHexFallback) {
  // The suits run in blocks of thirteen: 1 to 13 spades, 14 to 26 hearts, 27 to 39 clubs and 40 to
  // 52 diamonds, then the joker at 53 and the backs from 54 to 62. Other values are read as a
  // signed byte and widened to 32 bits: 127 gives $0000007f, but 128 is -128 and gives $ffffff80.
  const NameCase cases[] = {
      {1, "cdAceofSpades"}, {10, "cd10ofSpades"},    {13, "cdKingofSpades"},   {14, "cdAceofHearts"},
      {27, "cdAceofClubs"}, {40, "cdAceofDiamonds"}, {52, "cdKingofDiamonds"}, {53, "CdJoker"},
      {54, "cdCardBack1"},  {58, "cdCardBack5"},     {62, "cdCardBack9"},      {0, "$00000000"},
      {63, "$0000003f"},    {127, "$0000007f"},      {128, "$ffffff80"},       {255, "$ffffffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(CardPictureName(static_cast<cdCardDeck>(c.value)), c.name) << c.value;
}

TEST_F(CardDeckTest, NewControlIsTheAceOfSpadesAt71By96) {
  TestForm form(100, 120, kFelt);
  auto& card = form.add<TCardDeck>();
  EXPECT_EQ(card.width(), 71);
  EXPECT_EQ(card.height(), 96);
  EXPECT_EQ(card.value(), 1);
  EXPECT_FALSE(card.stretch());
  card.setBounds(10, 12, 71, 96);
  form.settle();
  expectPicture(form, 10, 12, modulePicture("CDACEOFSPADES"), kFelt);
}

TEST_F(CardDeckTest, ValuesShowTheirStoredPicturesWhateverTheTableCase) {
  const std::pair<int, const char*> cases[] = {
      {58, "CDCARDBACK5"}, {53, "CDJOKER"}, {14, "CDACEOFHEARTS"}, {26, "CDKINGOFHEARTS"}, {62, "CDCARDBACK9"}};
  TestForm form(100, 120, gfx::clBlack);
  auto& card = form.add<TCardDeck>();
  card.setBounds(5, 5, 71, 96);
  for (auto [value, name] : cases) {
    // No settle follows, so the picture has to be on the form as soon as setValue returns.
    card.setValue(static_cast<cdCardDeck>(value));
    SCOPED_TRACE(name);
    expectPicture(form, 5, 5, modulePicture(name), gfx::clBlack);
  }
}

TEST_F(CardDeckTest, ValueWithoutPictureLeavesWhatLiesBeneath) {
  TestForm form(100, 120, kFelt);
  auto& card = form.add<TCardDeck>();
  card.setBounds(5, 5, 71, 96);
  // These values have only a hexadecimal fallback name, for which no picture is stored. The
  // earlier card must vanish too, so the area is compared with the bare felt.
  for (int value : {0, 63, 200}) {
    card.setValue(static_cast<cdCardDeck>(value));
    expectBlank(form, {5, 5, 76, 101}, kFelt);
  }
}

TEST_F(CardDeckTest, ChangedValueIsOnTheScreenBeforeTheWriteReturns) {
  TestForm form(100, 120, kFelt);
  auto& card = form.add<TCardDeck>();
  card.setBounds(5, 5, 71, 96);
  form.settle();
  // Taken after settling, so the first paint of the form is not mistaken for the one that the
  // write causes.
  const int before = ui::headless::presentCount(form);
  card.setValue(58);
  EXPECT_GT(ui::headless::presentCount(form), before);
  EXPECT_TRUE(form.dirtyRect().empty());
  expectPicture(form, 5, 5, modulePicture("CDCARDBACK5"), kFelt);
}

TEST_F(CardDeckTest, WritingTheSameValueDoesNotRepaint) {
  TestForm form(100, 120, kFelt);
  auto& card = form.add<TCardDeck>();
  card.setValue(58);
  form.settle();
  const int before = ui::headless::presentCount(form);
  card.setValue(58);
  EXPECT_EQ(ui::headless::presentCount(form), before);
  EXPECT_TRUE(form.dirtyRect().empty());
}

TEST_F(CardDeckTest, CornersTakeTheColourBeneathTheTopLeftPixel) {
  setCardPictureStore(storeOf({{"CDACEOFSPADES", solid(gfx::clRed)}, {"CD2OFSPADES", solid(gfx::clLime)}}));
  TestForm form(120, 110, kFelt);
  auto& under = form.add<TCardDeck>();
  under.setBounds(0, 0, 71, 96);
  auto& over = form.add<TCardDeck>();
  // The upper card's top-left pixel falls on (16, 4) of the lower card, which is body and not a
  // cut corner. Its right edge reaches column 86, past the lower card's last column 70, so some of
  // its corners lie over felt.
  over.setBounds(16, 4, 71, 96);
  over.setValue(2);
  form.settle();
  // The card beneath shows its own body at the upper card's top-left pixel,
  // so all twelve corners of the upper card take it, also those over the felt.
  for (auto [x, y] : kCorners) EXPECT_EQ(form.at(16 + x, 4 + y), gfx::clRed) << x << "," << y;
  // Column 2 is the first pixel of the top row that is not cut, so it shows the upper card's own
  // colour.
  EXPECT_EQ(form.at(16 + 2, 4 + 0), gfx::clLime);
  EXPECT_EQ(form.at(0, 0), kFelt);
  EXPECT_EQ(form.at(0, 95), kFelt);
  EXPECT_EQ(form.at(1, 1), gfx::clRed);
}

TEST_F(CardDeckTest, StretchedPictureFillsTheControlWithoutCornerCuts) {
  Picture picture = solid(gfx::clRed);
  // One odd pixel away from the corners shows the scaling: doubled, (10, 20) fills columns 20 and
  // 21 of rows 40 and 41.
  picture.at(10, 20) = *gfx::toPixel(gfx::clBlue);
  setCardPictureStore(storeOf({{"CDACEOFSPADES", picture}}));
  TestForm form(160, 200, kFelt);
  auto& card = form.add<TCardDeck>();
  card.setBounds(4, 4, 142, 192);
  card.setStretch(true);
  form.settle();
  for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{0, 0}, {1, 1}, {141, 191}, {140, 190}}}) {
    EXPECT_EQ(form.at(4 + x, 4 + y), gfx::clWhite) << x << "," << y;  // the picture's own corner, doubled
  }
  for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{20, 40}, {21, 40}, {20, 41}, {21, 41}}}) {
    EXPECT_EQ(form.at(4 + x, 4 + y), gfx::clBlue) << x << "," << y;
  }
  EXPECT_EQ(form.at(4 + 22, 4 + 40), gfx::clRed);
  // Columns 0 to 3 come from the two white pixels of the top row, so column 4 is the first red
  // one.
  EXPECT_EQ(form.at(4 + 4, 4 + 0), gfx::clRed);
}

TEST_F(CardDeckTest, StretchWriteSchedulesARepaintAndFalseRestoresTheNaturalSize) {
  setCardPictureStore(storeOf({{"CDACEOFSPADES", solid(gfx::clRed)}}));
  TestForm form(160, 200, kFelt);
  auto& card = form.add<TCardDeck>();
  card.setBounds(4, 4, 142, 192);
  form.settle();
  EXPECT_EQ(form.at(4 + 100, 4 + 150), kFelt);  // natural size: the rest is what lies beneath
  // The corners are cut at the picture's own size, not at the control's.
  for (auto [x, y] : kCorners) EXPECT_EQ(form.at(4 + x, 4 + y), kFelt) << x << "," << y;
  EXPECT_EQ(form.at(4 + 68, 4 + 0), gfx::clRed);

  const int before = ui::headless::presentCount(form);
  card.setStretch(true);
  // Unlike a value write, a stretch write only marks the area dirty, and nothing is presented
  // until the form settles.
  EXPECT_EQ(ui::headless::presentCount(form), before);
  // The dirty area may be larger than the card. Intersecting it checks only that the whole card is
  // covered.
  EXPECT_EQ(form.dirtyRect().intersected(card.boundsRect()), card.boundsRect());
  form.settle();
  EXPECT_EQ(form.at(4 + 100, 4 + 150), gfx::clRed);
  EXPECT_EQ(form.at(4, 4), gfx::clWhite);

  // This also shrinks the control from 142 x 192 to 71 x 96, so the area it gives up has to be
  // repainted as felt.
  card.setStretch(false);
  EXPECT_EQ(card.width(), 71);
  EXPECT_EQ(card.height(), 96);
  form.settle();
  EXPECT_EQ(form.at(4, 4), kFelt);
  EXPECT_EQ(form.at(4 + 100, 4 + 150), kFelt);
}

// The store views bytes that are wiped after the first look-up: later look-ups,
// in any case, still give the picture decoded then.
TEST_F(CardDeckTest, APictureIsDecodedOnceAndKeptUntilTheStoreIsReplaced) {
  res::ResourceWriter writer;
  writer.addPicture("CDACEOFSPADES", gfx::encodeBmp(solid(gfx::clRed), gfx::BmpDepth::Bits24));
  std::vector<std::uint8_t> bytes = writer.finish();
  setCardPictureStore(res::Resources::view(bytes));
  EXPECT_EQ(cardPicture("CDACEOFSPADES").colorAt(35, 48), gfx::clRed);
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  EXPECT_EQ(cardPicture("cdAceOfSpades").colorAt(35, 48), gfx::clRed);
  // Replacing the store drops the kept pictures, so a name absent from the new store gives an
  // empty picture. It also ends the view of `bytes` before that vector goes out of scope.
  setCardPictureStore(storeOf({{"CD2OFSPADES", solid(gfx::clLime)}}));
  EXPECT_TRUE(cardPicture("CDACEOFSPADES").empty());
}

TEST_F(CardDeckTest, ReplacingTheStoreShowsItsPictures) {
  setCardPictureStore(storeOf({{"CDACEOFSPADES", solid(gfx::clRed)}}));
  TestForm form(100, 120, kFelt);
  auto& card = form.add<TCardDeck>();
  form.settle();
  EXPECT_EQ(form.at(35, 48), gfx::clRed);
  setCardPictureStore(storeOf({{"CDACEOFSPADES", solid(gfx::clLime)}}));
  // The test asks for the repaint itself. The new colour then shows that the control does not hold
  // on to the picture it painted earlier.
  card.invalidate();
  form.settle();
  EXPECT_EQ(form.at(35, 48), gfx::clLime);
}

// Beneath a card only its top-left pixel needs painting when the paint reaches
// that pixel and the picture covers the control; all of it otherwise.
TEST_F(CardDeckTest, OnlyTheTopLeftPixelBeneathACoveringCardIsNeeded) {
  setCardPictureStore(storeOf({{"CDACEOFSPADES", solid(gfx::clRed)}}));
  const ui::Rect all{0, 0, 71, 96}, topLeft{0, 0, 1, 1};
  const struct {
    const char* what;
    int value;
    int width, height;
    bool stretch;
    ui::Rect clip, want;
  } cases[] = {
      {"whole card", 1, 71, 96, false, all, topLeft},
      {"part with the top-left pixel", 1, 71, 96, false, {0, 0, 10, 10}, topLeft},
      {"lower part", 1, 71, 96, false, {0, 50, 71, 96}, all},
      {"no such picture", 2, 71, 96, false, all, all},
      {"control wider than the picture", 1, 80, 96, false, all, {0, 0, 80, 96}},
      {"stretched", 1, 71, 96, true, all, all},
  };
  TestForm form(100, 120, kFelt);
  for (const auto& c : cases) {
    auto& card = form.add<TCardDeck>();
    card.setValue(static_cast<cdCardDeck>(c.value));
    card.setStretch(c.stretch);
    // Set last, because writing stretch as false can put the control back to its natural size and
    // spoil the 80-wide case.
    card.setBounds(0, 0, c.width, c.height);
    EXPECT_EQ(card.beneathShown(c.clip), c.want) << c.what;
  }
}

// A card repainted over a surface whose colour changed meanwhile takes the new
// colour at its corners, as a repaint of everything would give it.
TEST_F(CardDeckTest, RepaintAfterTheSurfaceChangedShowsTheNewColourAtTheCorners) {
  setCardPictureStore(storeOf({{"CDACEOFSPADES", solid(gfx::clRed)}, {"CD2OFSPADES", solid(gfx::clLime)}}));
  TestForm form(100, 120, kFelt);
  auto& card = form.add<TCardDeck>();
  card.setBounds(10, 10, 71, 96);
  form.settle();
  form.setColor(gfx::clNavy);
  // The form is not settled between the two writes, so the screen still shows felt when the card
  // repaints at once. The corners come out navy only if the surface beneath is painted anew first.
  card.setValue(2);
  for (auto [x, y] : kCorners) EXPECT_EQ(form.at(10 + x, 10 + y), gfx::clNavy) << x << "," << y;
  EXPECT_EQ(form.at(10 + 35, 10 + 48), gfx::clLime);
  form.settle();
  for (auto [x, y] : kCorners) EXPECT_EQ(form.at(10 + x, 10 + y), gfx::clNavy) << x << "," << y;
}

// When only the lower part of a card is redrawn the top-left pixel cannot be
// read; the lower corners then keep what lies beneath, never the picture's
// own corner pixels.
TEST_F(CardDeckTest, PartialRepaintKeepsWhatLiesBeneathTheCorners) {
  setCardPictureStore(storeOf({{"CDACEOFSPADES", solid(gfx::clRed)}}));
  TestForm form(100, 120, kFelt);
  auto& card = form.add<TCardDeck>();
  card.setBounds(10, 10, 71, 96);
  form.settle();
  // The card covers rows 10 to 105, so this strip reaches just its rows 90 to 95: the lower
  // corners, but not the top-left pixel.
  form.invalidateRect({0, 100, 100, 120});
  form.settle();
  for (auto [x, y] : std::array<std::pair<int, int>, 6>{{{70, 95}, {69, 95}, {70, 94}, {0, 95}, {1, 95}, {0, 94}}}) {
    EXPECT_EQ(form.at(10 + x, 10 + y), kFelt) << x << "," << y;
  }
  EXPECT_EQ(form.at(10 + 2, 10 + 95), gfx::clRed);
}

}  // namespace
}  // namespace dm::test
