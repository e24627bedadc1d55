/*
 * Checks `placeAside`, which picks a layout and a rectangle for the terminal beside a centred game
 * window. The tests build the screen and game rectangles, pass a full and a strip size, and
 * compare the layout with the room that is left. A visible result must keep its size, stay on the
 * screen and leave the game uncovered, title bars included.
 */
#include "terminal/placement.h"

#include <gtest/gtest.h>

namespace dm::term {
namespace {

ui::Rect centred(int screenW, int screenH, int w, int h) {
  return ui::Rect::sized((screenW - w) / 2, (screenH - h) / 2, w, h);
}

// A window as the window system draws it: the client area and its title bar above.
ui::Rect framed(const ui::Rect& client) {
  return {client.left, client.top - kFrameAllowance, client.right, client.bottom};
}

struct Case {
  int screenW, screenH, scale;
  Layout expected;
};

TEST(PlacementTest, TheTerminalNeverCoversTheCentredGameWindow) {
  // With 1366x768 at scale 1 the game leaves 208 pixels above it and 437 at each side, too little
  // for the full 460x246 but enough for the 44-pixel strip. At scale 2 only 33 pixels remain
  // above, so the terminal is hidden.
  const Case cases[] = {
      {1920, 1080, 1, Layout::Full}, {1366, 768, 1, Layout::Strip},  {800, 600, 1, Layout::Strip},
      {1280, 1024, 1, Layout::Full}, {640, 480, 1, Layout::Hidden},  {1920, 1080, 2, Layout::Strip},
      {3840, 2160, 2, Layout::Full}, {2560, 1440, 2, Layout::Strip}, {1366, 768, 2, Layout::Hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " at " + std::to_string(c.scale) + "x");
    const ui::Rect screen{0, 0, c.screenW, c.screenH};
    const ui::Rect game = centred(c.screenW, c.screenH, 492 * c.scale, 351 * c.scale);
    const Placement p = placeAside(screen, game, ui::Rect::sized(0, 0, 460 * c.scale, 246 * c.scale),
                                   ui::Rect::sized(0, 0, 460 * c.scale, 44 * c.scale));
    EXPECT_EQ(p.layout, c.expected);
    if (p.layout == Layout::Hidden) {
      EXPECT_TRUE(p.rect.empty());
      continue;
    }
    EXPECT_EQ(p.rect.width(), 460 * c.scale);
    EXPECT_EQ(p.rect.height(), (p.layout == Layout::Full ? 246 : 44) * c.scale);
    EXPECT_TRUE(framed(p.rect).intersected(framed(game)).empty());
    // Clipping to the screen changes nothing only if the whole frame, title bar included, lies
    // inside it.
    EXPECT_EQ(framed(p.rect).intersected(screen), framed(p.rect)) << "off the screen";
  }
}

TEST(PlacementTest, BesideTheGameWhenOnlyTheSidesHaveRoom) {
  // A wide, low screen: nothing above or below, plenty to the right.
  const ui::Rect screen{0, 0, 1600, 500};
  // The game spans x 554 to 1046, which leaves 554 pixels on the right for a width of 460, but
  // only about 75 above and below.
  const ui::Rect game = centred(1600, 500, 492, 351);
  const Placement p = placeAside(screen, game, ui::Rect::sized(0, 0, 460, 246), ui::Rect::sized(0, 0, 460, 44));
  EXPECT_EQ(p.layout, Layout::Full);
  EXPECT_GE(p.rect.left, game.right);
  EXPECT_EQ(p.rect.top, game.top);
}

}  // namespace
}  // namespace dm::term
