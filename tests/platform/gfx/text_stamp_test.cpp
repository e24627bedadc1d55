#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/canvas.h"

namespace dm::gfx {
namespace {

const Font payTable{"Arial", FontStyle::Bold, 13, clRed};
const Font credits{"Arial", FontStyle::Bold, 16, clRed};
const Font system{};
const Font italic{"Times New Roman", FontStyle::Italic, 15, clYellow};

enum class Under { black, silver, stripes };

void paintUnder(Canvas& c, Under under) {
  c.fillRect({0, 0, c.width(), c.height()}, under == Under::silver ? clSilver : clBlack);
  if (under == Under::stripes)
    for (int x = 0; x < c.width(); x += 3) c.fillRect({x, 0, x + 1, c.height()}, clNavy);
}

// What plain textOut leaves on a fresh surface.
Picture drawnPlain(Under under, Point at, const Rect& clip, std::string_view text, const Font& font) {
  Canvas c(160, 40);
  paintUnder(c, under);
  c.clipTo(clip);
  c.textOut(at, text, font);
  return c.toPicture();
}

Picture drawnStamped(Under under, Point at, const Rect& clip, std::string_view text, const Font& font,
                     TextStamp& stamp) {
  Canvas c(160, 40);
  paintUnder(c, under);
  c.clipTo(clip);
  c.textOut(at, text, font, stamp);
  return c.toPicture();
}

struct Line {
  const char* text;
  const Font* font;
  Under under;
  Point at;
  Rect clip;
  bool copies;  // whether the stamp may serve it from its copy
};

const Rect whole{0, 0, 160, 40};
const std::vector<Line> lines = {
    {"Royal Flush     2000", &payTable, Under::black, {4, 6}, whole, true},
    {"Jacks or Better    40", &payTable, Under::silver, {0, 0}, whole, true},
    {"200", &credits, Under::black, {60, 10}, whole, true},
    {"gjpqy WAVE", &system, Under::silver, {3, 20}, whole, true},
    {"Ti\xE9 f\xFCr caf\xE9", &italic, Under::black, {10, 8}, whole, true},
    {"DEAL", &credits, Under::stripes, {20, 5}, whole, false},
    {"Royal Flush     2000", &payTable, Under::black, {4, 6}, {0, 0, 60, 40}, false},
    {"Straight Flush   760", &payTable, Under::black, {4, 6}, {0, 10, 160, 40}, false},
    {"Hold", &credits, Under::black, {-8, 4}, whole, false},
    {"", &payTable, Under::black, {4, 6}, whole, false},
};

// Drawn through a stamp (first, second and third time, the last two from its
// copy where it keeps one) every line leaves exactly the pixels of plain text.
TEST(TextStamp, StampedLinesEqualPlainTextEveryTime) {
  for (const Line& l : lines) {
    TextStamp stamp;
    const Picture want = drawnPlain(l.under, l.at, l.clip, l.text, *l.font);
    for (int round = 1; round <= 3; ++round) {
      EXPECT_TRUE(drawnStamped(l.under, l.at, l.clip, l.text, *l.font, stamp) == want)
          << "'" << l.text << "' round " << round;
    }
    EXPECT_EQ(stamp.holdsCopy(), l.copies) << l.text;
  }
}

// One stamp through a sequence of changes: each draw must show the line it was
// asked for, never the copy it kept for another text, font, colour or background.
TEST(TextStamp, ChangedLineOrColoursNeverShowTheKeptCopy) {
  Font ink = payTable;
  Font green = payTable;
  green.color = clLime;
  const struct {
    const char* text;
    const Font* font;
    Under under;
  } steps[] = {
      {"201", &credits, Under::black},  {"201", &credits, Under::black},  {"201", &credits, Under::silver},
      {"201", &credits, Under::silver}, {"202", &credits, Under::silver}, {"202", &credits, Under::silver},
      {"202", &ink, Under::silver},     {"202", &ink, Under::silver},     {"202", &green, Under::silver},
      {"202", &green, Under::stripes},  {"202", &green, Under::silver},   {"202", &green, Under::silver},
  };
  TextStamp stamp;
  int i = 0;
  for (const auto& s : steps) {
    ++i;
    EXPECT_TRUE(drawnStamped(s.under, {30, 9}, whole, s.text, *s.font, stamp) ==
                drawnPlain(s.under, {30, 9}, whole, s.text, *s.font))
        << "step " << i << " '" << s.text << "'";
  }
  EXPECT_TRUE(stamp.holdsCopy());
}

// Text on a surface moved by its origin, as controls draw: the stamp's copy lands
// where the glyphs would.
TEST(TextStamp, CopyFollowsTheOrigin) {
  TextStamp stamp;
  for (int round = 0; round < 3; ++round) {
    Canvas plain(160, 40), stamped(160, 40);
    for (Canvas* c : {&plain, &stamped}) {
      c->translate(13 + round, 7);
      c->clipTo({0, 0, 120, 30});
    }
    plain.textOut({2, 1}, "Two Pair   60", payTable);
    stamped.textOut({2, 1}, "Two Pair   60", payTable, stamp);
    EXPECT_TRUE(plain.toPicture() == stamped.toPicture()) << round;
  }
}

}  // namespace
}  // namespace dm::gfx
