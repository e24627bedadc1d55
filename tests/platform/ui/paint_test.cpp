/*
 * Checks which pixels a form ends up showing, read back with headless::pixel, and which controls
 * were asked to paint. A typical test lays out controls on a form of known colour, runs
 * app().processPending() to carry out the scheduled painting, and compares points just inside and
 * just outside an edge. repaint() and paintNow() draw before they return, so their results are
 * read without pumping. Small control classes between the tests record what their canvas held or
 * change colour without scheduling a repaint, which tells a fresh picture from a stale one.
 */
#include "tests/platform/ui/ui_fixture.h"

#include <utility>

namespace dm::ui::test {
namespace {

using headless::pixel;

class PaintTest : public UiTest {};

TEST_F(PaintTest, WindowlessControlsPaintInCreationOrderClippedToTheirRectangles) {
  TestForm form(100, 60, gfx::clWhite);
  auto& a = form.add<Probe>(gfx::clRed);
  a.setBounds(10, 10, 40, 30);
  auto& b = form.add<Probe>(gfx::clLime);
  b.setBounds(30, 20, 40, 30);
  app().processPending();
  EXPECT_EQ(pixel(form, 15, 15), gfx::clRed);
  EXPECT_EQ(pixel(form, 35, 25), gfx::clLime) << "the later control lies over the earlier one";
  // Right and bottom edges are exclusive: the second control starts at (30,20) and is 40 by 30, so
  // (69,49) is its last pixel and (70,50) the first one outside.
  EXPECT_EQ(pixel(form, 69, 49), gfx::clLime);
  EXPECT_EQ(pixel(form, 70, 50), gfx::clWhite) << "nothing is drawn past the control's rectangle";
  EXPECT_EQ(pixel(form, 9, 9), gfx::clWhite);
}

// A control that paints far beyond its own size: the canvas must clip it.
class Spiller : public GraphicControl {
 public:
  void paint(gfx::Canvas& c) override {
    // The canvas is shifted so that the control's own corner is the origin, wherever the control
    // lies on the form.
    EXPECT_EQ(c.clipRect().left, 0);
    EXPECT_EQ(c.clipRect().top, 0);
    c.fillRect({-50, -50, 500, 500}, gfx::clBlue);
  }
};

TEST_F(PaintTest, PaintGetsACanvasTranslatedAndClippedToTheControl) {
  TestForm form(100, 60, gfx::clWhite);
  form.add<Spiller>().setBounds(20, 10, 10, 5);
  app().processPending();
  // Placed at (20,10) with a size of 10 by 5, the control covers x 20 to 29 and y 10 to 14. These
  // are its first and last pixels; the three white points are one step past its right, left and
  // bottom edges.
  EXPECT_EQ(pixel(form, 20, 10), gfx::clBlue);
  EXPECT_EQ(pixel(form, 29, 14), gfx::clBlue);
  EXPECT_EQ(pixel(form, 30, 14), gfx::clWhite);
  EXPECT_EQ(pixel(form, 19, 10), gfx::clWhite);
  EXPECT_EQ(pixel(form, 20, 15), gfx::clWhite);
}

TEST_F(PaintTest, WindowedControlsLieAboveWindowlessOnesCreatedLater) {
  TestForm form(100, 60, gfx::clWhite);
  auto& w = form.add<WinProbe>(gfx::clBlue);
  w.setBounds(10, 10, 40, 30);
  auto& g = form.add<Probe>(gfx::clRed);
  // Covers the entire form and is created last, so by creation order alone it would hide the
  // windowed control.
  g.setBounds(0, 0, 100, 60);
  app().processPending();
  EXPECT_EQ(pixel(form, 20, 20), gfx::clBlue);
  EXPECT_EQ(pixel(form, 5, 5), gfx::clRed);
}

TEST_F(PaintTest, WindowedSurfaceIsClearedToTheParentsColourBeforeEachPaint) {
  TestForm form(100, 60, gfx::clYellow);
  // Paints nothing itself: what shows is the clearing, not the windowless control beneath.
  auto& g = form.add<Probe>(gfx::clRed);
  g.setBounds(0, 0, 100, 60);
  auto& w = form.add<WinProbe>(gfx::clNone);
  w.setBounds(10, 10, 20, 20);
  app().processPending();
  EXPECT_EQ(pixel(form, 15, 15), gfx::clYellow);
  EXPECT_EQ(pixel(form, 5, 5), gfx::clRed);
}

TEST_F(PaintTest, ChildrenOfAWindowedControlPaintInsideItAndAreClippedToIt) {
  TestForm form(100, 60, gfx::clWhite);
  auto& panel = form.add<WinProbe>(gfx::clBlue);
  panel.setBounds(10, 10, 30, 30);
  auto& inner = panel.add<Probe>(gfx::clRed);
  // The panel's 10 plus the child's 20 put the child at (30,30) of the form. The panel ends at 40,
  // so a 10 by 10 corner of the child's 50 by 50 remains visible.
  inner.setBounds(20, 20, 50, 50);
  app().processPending();
  EXPECT_EQ(pixel(form, 30, 30), gfx::clRed) << "child at (20,20) of the panel";
  EXPECT_EQ(pixel(form, 39, 39), gfx::clRed);
  EXPECT_EQ(pixel(form, 40, 40), gfx::clWhite) << "clipped to the panel";
  EXPECT_EQ(pixel(form, 25, 25), gfx::clBlue);
}

TEST_F(PaintTest, HiddenControlsAreNotPaintedAndHidingUncoversWhatIsBeneath) {
  TestForm form(50, 50, gfx::clWhite);
  auto& p = form.add<Probe>(gfx::clRed);
  p.setBounds(0, 0, 20, 20);
  app().processPending();
  ASSERT_EQ(pixel(form, 5, 5), gfx::clRed);
  p.hide();
  app().processPending();
  EXPECT_EQ(pixel(form, 5, 5), gfx::clWhite);
  // Counted once the hiding has been painted. The whole form is then made dirty, so the control's
  // rectangle is inside the painted area and only its being hidden keeps paint() from being
  // called.
  const int before = p.paints;
  form.invalidateRect(form.clientRect());
  app().processPending();
  EXPECT_EQ(p.paints, before);
}

// A control whose colour can change without scheduling anything.
class Swatch : public GraphicControl {
 public:
  void paint(gfx::Canvas& c) override {
    // Has to come before the fill, or it would read the control's own colour.
    beneath = c.pixel(0, 0);
    // Fills the left half and leaves the right half untouched: at a width of 20, x 0 to 9 is
    // coloured and 10 to 19 shows what lies beneath.
    c.fillRect({0, 0, width() / 2, height()}, fill);
  }
  gfx::TColor fill = gfx::clRed;
  gfx::TColor beneath = gfx::clInvalid;
};

TEST_F(PaintTest, ScheduledRepaintShowsOnlyAfterThePaintPass) {
  TestForm form(60, 40, gfx::clWhite);
  auto& s = form.add<Swatch>();
  s.setBounds(10, 10, 20, 20);
  app().processPending();
  s.fill = gfx::clLime;
  // Adds the control's area to the form's dirty rectangle and draws nothing; the next
  // processPending() paints that area and empties the rectangle.
  s.invalidate();
  EXPECT_EQ(pixel(form, 10, 10), gfx::clRed) << "nothing is drawn before the paint pass";
  EXPECT_FALSE(form.dirtyRect().empty());
  app().processPending();
  EXPECT_EQ(pixel(form, 10, 10), gfx::clLime);
  EXPECT_TRUE(form.dirtyRect().empty());
}

TEST_F(PaintTest, RepaintNowRedrawsBeneathTheControlAndOverItAndPresentsBeforeReturning) {
  TestForm form(60, 40, gfx::clWhite);
  auto& under = form.add<Probe>(gfx::clBlue);
  under.setBounds(0, 0, 60, 40);
  auto& s = form.add<Swatch>();
  s.setBounds(10, 10, 20, 20);
  auto& over = form.add<Probe>(gfx::clYellow);
  // Covers x 25 to 34 and so overlaps the swatch, which spans 10 to 29 and fills 10 to 19. That
  // leaves x 21 for the blue beneath and x 26 for the yellow on top.
  over.setBounds(25, 10, 10, 10);
  app().processPending();
  // Both counters are read after the first paint pass, so the differences belong to repaint()
  // alone.
  const int presents = headless::presentCount(form);
  const int overPaints = over.paints;
  s.fill = gfx::clLime;
  s.repaint();
  EXPECT_EQ(headless::presentCount(form), presents + 1);
  EXPECT_EQ(pixel(form, 10, 10), gfx::clLime) << "on the screen before repaint() returned";
  EXPECT_EQ(pixel(form, 21, 10), gfx::clBlue) << "the part the control leaves alone shows what is beneath";
  EXPECT_EQ(pixel(form, 26, 11), gfx::clYellow) << "what overlaps the control is drawn over it again";
  EXPECT_EQ(over.paints, overPaints + 1);
  EXPECT_EQ(s.beneath, gfx::clBlue) << "the control saw what lies beneath it, not its own last picture";
}

TEST_F(PaintTest, ControlsOutsideTheRepaintedRectangleAreNotPainted) {
  TestForm form(100, 40, gfx::clWhite);
  auto& a = form.add<Probe>();
  a.setBounds(0, 0, 10, 10);
  auto& b = form.add<Probe>();
  b.setBounds(50, 0, 10, 10);
  app().processPending();
  const int bPaints = b.paints;
  a.repaint();
  EXPECT_EQ(b.paints, bPaints);
}

TEST_F(PaintTest, MovingAControlRepaintsBothPlaces) {
  TestForm form(100, 40, gfx::clWhite);
  auto& p = form.add<Probe>(gfx::clRed);
  p.setBounds(0, 0, 10, 10);
  app().processPending();
  p.setLeft(50);
  app().processPending();
  EXPECT_EQ(pixel(form, 5, 5), gfx::clWhite);
  EXPECT_EQ(pixel(form, 55, 5), gfx::clRed);
  EXPECT_EQ(p.boundsRect(), (Rect{50, 0, 60, 10}));
}

TEST_F(PaintTest, FontFollowsTheParentUntilSet) {
  TestForm form(100, 40);
  auto& panel = form.add<WinProbe>();
  auto& label = panel.add<Label>();
  gfx::Font big;
  big.height = 20;
  // The label sits two levels down, so the font has to reach it through the panel, which has none
  // of its own.
  form.setFont(big);
  EXPECT_EQ(label.font().height, 20);
  EXPECT_TRUE(label.parentFont());
  gfx::Font own;
  own.height = 9;
  label.setFont(own);
  // Changing the form's font again must no longer reach the label, which now has its own.
  form.setFont(gfx::Font{});
  EXPECT_EQ(label.font().height, 9);
}

TEST_F(PaintTest, ColourFollowsTheParentUntilSet) {
  TestForm form(100, 40, gfx::clYellow);
  auto& label = form.add<Label>();
  EXPECT_EQ(label.color(), gfx::clYellow);
  label.setColor(gfx::clBlack);
  form.setColor(gfx::clWhite);
  EXPECT_EQ(label.color(), gfx::clBlack);
}

TEST_F(PaintTest, AlignTopSpansTheParentWidthAndStacks) {
  TestForm form(120, 80);
  auto& a = form.add<Probe>();
  a.setBounds(5, 30, 10, 20);
  // Docking to the top keeps the height and replaces the left, top and width: the 10 by 20 control
  // at (5,30) becomes a strip from (0,0), 120 wide and 20 high. The next one starts at 20 and,
  // being 15 high, ends at 35.
  a.setAlign(Align::alTop);
  auto& b = form.add<Probe>();
  b.setBounds(0, 0, 10, 15);
  b.setAlign(Align::alTop);
  EXPECT_EQ(a.boundsRect(), (Rect{0, 0, 120, 20}));
  EXPECT_EQ(b.boundsRect(), (Rect{0, 20, 120, 35}));
  form.setClientSize(200, 80);
  EXPECT_EQ(a.width(), 200) << "a wider parent widens the docked control";
  auto& c = form.add<Probe>();
  c.setBounds(0, 0, 30, 10);
  // Takes what the docked strips leave: the full width of 200, from 35 down to the form's bottom
  // at 80.
  c.setAlign(Align::alClient);
  EXPECT_EQ(c.boundsRect(), (Rect{0, 35, 200, 80}));
}

TEST_F(PaintTest, AFormNotShownPresentsNothing) {
  Form form;
  form.setClientSize(30, 30);
  auto& p = form.add<Probe>();
  p.setBounds(0, 0, 10, 10);
  // Tries the immediate way of painting, and the next line the scheduled one; neither may paint a
  // form that has not been shown.
  p.repaint();
  app().processPending();
  EXPECT_EQ(headless::presentCount(form), 0);
  EXPECT_EQ(p.paints, 0);
}

// A form paints straight into what the headless window shows; a back buffer
// presented to the window (a backend's fallback) shows only the part given.
TEST_F(PaintTest, AFormPaintsIntoTheWindowsFrameAndABackBufferShowsOnlyThePartPresented) {
  TestForm form(40, 30, gfx::clWhite);
  app().processPending();
  auto* window = dynamic_cast<headless::HeadlessWindow*>(form.nativeWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(&form.surface(), &window->screen()) << "no back buffer between the form and its window";

  struct Case {
    Rect part;
    Rect shown;  // what of the part lies on the window
  };
  // The window is 40 by 30, so the second part is cut at its right and bottom edges and the third
  // at its left and top. The last part is zero wide: it shows nothing, yet still counts as a
  // present.
  const Case cases[] = {
      {{2, 3, 7, 7}, {2, 3, 7, 7}},
      {{35, 25, 60, 50}, {35, 25, 40, 30}},
      {{-5, -5, 3, 2}, {0, 0, 3, 2}},
      {{10, 10, 10, 20}, {}},
  };
  gfx::Canvas buffer(40, 30);
  buffer.fillRect({0, 0, 40, 30}, gfx::clRed);
  for (const Case& c : cases) {
    // Turns the window white again, so that red pixels can come from this case alone. The counter
    // is read afterwards, which keeps anything presented by paintNow() out of it.
    form.paintNow(form.clientRect());
    const int presents = window->presents();
    window->present(buffer, c.part);
    EXPECT_EQ(window->presents(), presents + 1);
    // Mismatches are summed over the 1200 pixels so that a bad case reports one failure and not
    // hundreds.
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) wrong += pixel(form, x, y) != (c.shown.contains({x, y}) ? gfx::clRed : gfx::clWhite);
    EXPECT_EQ(wrong, 0) << "part " << c.part.left << "," << c.part.top << " " << c.part.right << "," << c.part.bottom;
  }
}

class OpaqueProbe : public Probe {
 public:
  using Probe::Probe;
  // Tells the form that it may leave its own colour out beneath this control.
  bool opaque() const override { return true; }
};

// The form leaves out only what opaque controls cover: around one, on each of
// its four sides, the form's new colour shows; a control that is not opaque
// gets the form's colour beneath it.
TEST_F(PaintTest, TheFormsColourIsPaintedAroundOpaqueControlsOnly) {
  TestForm form(100, 60, gfx::clWhite);
  form.add<OpaqueProbe>(gfx::clRed).setBounds(20, 10, 40, 30);
  auto& cover = form.add<OpaqueProbe>(gfx::clBlue);
  cover.setBounds(70, 40, 20, 10);
  // A hidden control covers nothing, opaque or not: the point (75,45) lies in its rectangle and
  // must turn yellow with the form.
  cover.setVisible(false);
  // Paints the form white first, so a strip left out by the second pass would still show white.
  app().processPending();
  form.setColor(gfx::clYellow);
  app().processPending();
  // The visible control covers x 20 to 59 and y 10 to 39. The points lie inside it, above, below,
  // left and right of it, and in the hidden control's rectangle.
  const std::pair<Point, gfx::TColor> probes[] = {
      {{30, 20}, gfx::clRed},    {{30, 5}, gfx::clYellow},  {{30, 45}, gfx::clYellow},
      {{10, 20}, gfx::clYellow}, {{70, 20}, gfx::clYellow}, {{75, 45}, gfx::clYellow},
  };
  for (const auto& [at, colour] : probes) EXPECT_EQ(pixel(form, at.x, at.y), colour) << at.x << "," << at.y;
}

// Notes the part it was last asked to paint; its colour changes without a repaint.
class ClipProbe : public GraphicControl {
 public:
  explicit ClipProbe(gfx::TColor fill) : fill(fill) {}
  void paint(gfx::Canvas& c) override {
    // The clip is in the control's own coordinates, so expected values are offsets from its
    // top-left corner.
    painted = c.clipRect();
    c.fillRect(clientRect(), fill);
  }
  gfx::TColor fill;
  Rect painted;
};

// Covers its rectangle with its own colour but takes its top-left pixel from
// what lies beneath it, as a card with cut corners does.
class TopLeftReader : public GraphicControl {
 public:
  void paint(gfx::Canvas& c) override {
    beneath = c.pixel(0, 0);
    c.fillRect(clientRect(), gfx::clLime);
    c.setPixel(0, 0, beneath);
  }
  // Answers which part of the background has to be fresh for a given clip. With the corner inside
  // the clip, that is the one pixel paint() reads. Otherwise it names the whole client rectangle,
  // and everything beneath the painted part is drawn again.
  Rect beneathShown(const Rect& clip) const override { return clip.contains({0, 0}) ? Rect{0, 0, 1, 1} : clientRect(); }
  gfx::TColor beneath = gfx::clInvalid;
};

// Repainting a control that covers its rectangle draws beneath it only the part
// it shows or reads, and that part afresh; a repaint that leaves the pixel out
// draws all of what lies beneath the part again.
TEST_F(PaintTest, BeneathACoveringControlOnlyWhatItShowsIsPaintedAgain) {
  TestForm form(60, 40, gfx::clWhite);
  auto& under = form.add<ClipProbe>(gfx::clBlue);
  under.setBounds(0, 0, 60, 40);
  auto& card = form.add<TopLeftReader>();
  card.setBounds(10, 10, 20, 20);
  auto& over = form.add<ClipProbe>(gfx::clYellow);
  over.setBounds(25, 10, 10, 10);
  app().processPending();
  // No repaint is scheduled for this change, so navy can appear only if card.repaint() paints the
  // control beneath again.
  under.fill = gfx::clNavy;
  card.repaint();
  EXPECT_EQ(under.painted, (Rect{10, 10, 11, 11}));
  EXPECT_EQ(card.beneath, gfx::clNavy) << "the pixel it reads was painted again first";
  EXPECT_EQ(pixel(form, 10, 10), gfx::clNavy);
  EXPECT_EQ(pixel(form, 20, 20), gfx::clLime);
  EXPECT_EQ(pixel(form, 26, 11), gfx::clYellow) << "what overlaps it is drawn over it again";
  // The card ends at x 30 and this control starts at 25, so the overlap is 5 wide and 10 high.
  EXPECT_EQ(over.painted, (Rect{0, 0, 5, 10}));

  // This part begins 5 inside the card and misses its corner at (10,10), so beneathShown() gives
  // the full rectangle and the control beneath is painted over the entire part.
  form.paintNow({15, 15, 30, 30});
  EXPECT_EQ(under.painted, (Rect{15, 15, 30, 30}));
  EXPECT_EQ(pixel(form, 16, 16), gfx::clLime);
  form.paintNow({5, 5, 30, 30});
  EXPECT_EQ(under.painted, (Rect{5, 5, 30, 30})) << "a part wider than the control is painted whole";
}

}  // namespace
}  // namespace dm::ui::test
