/*
 * Turns mouse and key input into clicks and paints the button to match. A left press starts
 * tracking, moves then switch the pushed-in look, and a left release ends both; the click itself
 * arrives separately through clicked(). paint() draws the edge first and hands the remaining face
 * to the virtual paintFace(), which BitBtn replaces to add a picture.
 */
#include "platform/ui/button.h"

#include "platform/ui/draw.h"

namespace dm::ui {

Button::Button() {
  setTabStop(true);
  setBounds(0, 0, 75, 25);
}

void Button::setCaption(std::string caption) { change(caption_, std::move(caption)); }

void Button::setDefault(bool on) { change(default_, on); }

void Button::setDown(bool on) { change(down_, on); }

void Button::mousePressed(const MouseEvent& e) {
  if (e.button == MouseButton::Left) {
    setFocus();
    tracking_ = true;
    setDown(true);
  }
  Control::mousePressed(e);
}

void Button::mouseMoved(const MoveEvent& e) {
  // Without a tracked press, moves leave the look alone; with one, leaving the button raises it
  // and coming back sinks it again.
  if (tracking_) setDown(clientRect().contains(e.pos));
  Control::mouseMoved(e);
}

void Button::mouseReleased(const MouseEvent& e) {
  if (e.button == MouseButton::Left) {
    tracking_ = false;
    setDown(false);
  }
  Control::mouseReleased(e);
}

void Button::clicked() {
  Form* f = form();
  // Set before the base raises onClick, so the handler runs with the form's result already in
  // place.
  if (f && modalResult_ != ModalResult::mrNone) f->setModalResult(modalResult_);
  Control::clicked();
}

bool Button::keyDown(const KeyEvent& e) {
  if (e.key == Key::Space || e.key == Key::Enter) {
    click();
    // Reporting the key as used keeps Enter from the form's dialog handling, which would click the
    // default button. onKeyDown is not raised for these two keys.
    return true;
  }
  return WinControl::keyDown(e);
}

// The black frame marks the button that Enter would press: the focused one, or the
// default one while no other button has the focus.
bool Button::framed() const {
  if (focused()) return true;
  const Form* f = form();
  return default_ && !(f && f->isButton(f->activeControl()));
}

void Button::paintEdge(gfx::Canvas& canvas) {
  Rect r = clientRect();
  if (framed()) {
    canvas.frameRect(r, gfx::cl3DDkShadow);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (down_) {
    canvas.frameRect(r, gfx::clBtnShadow);
    canvas.fillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, gfx::clBtnFace);
  } else {
    canvas.fillRect(r, gfx::clBtnFace);
    draw::raisedEdge(canvas, r);
  }
}

void Button::paint(gfx::Canvas& canvas) {
  paintEdge(canvas);
  // The black frame takes one more pixel. At 75 x 25 a framed face is (3, 3)-(72, 22), and (4,
  // 4)-(73, 23) while down.
  const int inset = framed() ? 3 : 2;
  Rect face{inset, inset, width() - inset, height() - inset};
  if (down_) face = face.translated(1, 1);
  paintFace(canvas, face);
  if (focused()) draw::focusRect(canvas, {4, 4, width() - 4, height() - 4});
}

void Button::paintFace(gfx::Canvas& canvas, const Rect& face) {
  gfx::Font f = font();
  f.color = gfx::clBtnText;
  const int tw = draw::accelWidth(caption_, f);
  // A caption wider than the face gives a negative offset, so it loses both ends to the clip: 81
  // pixels in a face of 69 start 6 left of it.
  const gfx::Point at{face.left + (face.width() - tw) / 2, face.top + (face.height() - f.textHeight()) / 2};
  gfx::CanvasSaver saver(canvas);
  canvas.clipTo(face);
  if (effectivelyEnabled())
    draw::accelText(canvas, at, caption_, f);
  else
    draw::greyedAccelText(canvas, at, caption_, f);
}

// --- BitBtn ------------------------------------------------------------------

void BitBtn::setGlyph(const gfx::Picture& glyph) {
  glyph_ = glyph;
  numGlyphs_ = draw::guessGlyphCount(glyph_);
  invalidate();
}

// Glyph and caption are placed as one block centred on the face.
void BitBtn::paintFace(gfx::Canvas& canvas, const Rect& face) {
  gfx::Font f = font();
  f.color = gfx::clBtnText;
  const Rect cell = draw::glyphCell(glyph_, numGlyphs_, 0);
  // An empty glyph counts as 0 x 0, which also drops the gap, so the caption is centred alone.
  const int gw = glyph_.empty() ? 0 : cell.width();
  const int gh = glyph_.empty() ? 0 : cell.height();
  const bool hasText = !caption().empty();
  const int tw = hasText ? draw::accelWidth(caption(), f) : 0;
  const int th = hasText ? f.textHeight() : 0;
  const int gap = gw > 0 && hasText ? draw::kGlyphSpacing : 0;
  const int blockW = gw + gap + tw;
  const int blockH = std::max(gh, th);
  // With a face 71 wide starting at 2, a 16-pixel glyph, a gap of 4 and a 40-pixel caption, the
  // block is 60 wide: the glyph starts at 7 and the text at 27.
  const int bx = face.left + (face.width() - blockW) / 2;
  const int by = face.top + (face.height() - blockH) / 2;
  const gfx::Point g{bx, by + (blockH - gh) / 2};
  const gfx::Point t{bx + gw + gap, by + (blockH - th) / 2};
  gfx::CanvasSaver saver(canvas);
  canvas.clipTo(face);
  const bool enabled = effectivelyEnabled();
  draw::glyph(canvas, g, glyph_, numGlyphs_, enabled);
  if (!hasText) return;
  if (enabled)
    draw::accelText(canvas, t, caption(), f);
  else
    draw::greyedAccelText(canvas, t, caption(), f);
}

}  // namespace dm::ui
