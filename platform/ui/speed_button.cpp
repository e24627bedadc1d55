/*
 * Tracks the left button to sink and raise a button face, and paints that face with a centred
 * glyph and caption. The mouse handlers update tracking_ and down_ before passing the event to
 * Control, and paint picks edges and offset from down_.
 */
#include "platform/ui/speed_button.h"

#include "platform/ui/draw.h"

namespace dm::ui {

SpeedButton::SpeedButton() { setBounds(0, 0, 25, 25); }

void SpeedButton::setCaption(std::string caption) { change(caption_, std::move(caption)); }

void SpeedButton::setGlyph(const gfx::Picture& glyph) {
  glyph_ = glyph;
  numGlyphs_ = draw::guessGlyphCount(glyph_);
  invalidate();
}

void SpeedButton::setDown(bool on) { change(down_, on); }

void SpeedButton::mousePressed(const MouseEvent& e) {
  if (e.button == MouseButton::Left) {
    tracking_ = true;
    setDown(true);
  }
  Control::mousePressed(e);
}

void SpeedButton::mouseMoved(const MoveEvent& e) {
  // Leaving the button raises it but keeps tracking_, so coming back with the button still held
  // sinks it again.
  if (tracking_) setDown(clientRect().contains(e.pos));
  Control::mouseMoved(e);
}

void SpeedButton::mouseReleased(const MouseEvent& e) {
  if (e.button == MouseButton::Left) {
    tracking_ = false;
    setDown(false);
  }
  Control::mouseReleased(e);
}

void SpeedButton::paint(gfx::Canvas& canvas) {
  const Rect r = clientRect();
  canvas.fillRect(r, gfx::clBtnFace);
  if (down_) {
    draw::edge(canvas, r, gfx::clBtnShadow, gfx::clBtnHighlight);
    draw::edge(canvas, {1, 1, r.right - 1, r.bottom - 1}, gfx::cl3DDkShadow, gfx::cl3DLight);
  } else {
    draw::raisedEdge(canvas, r);
  }
  const int shift = down_ ? 1 : 0;
  // The face lies inside the two-pixel edge and moves one pixel right and down while sunk. At
  // 25x25 it spans 2 to 23, so a 16-pixel glyph without caption starts at 2 + (21 - 16) / 2 = 4,
  // or at 5 when down.
  const Rect face{2 + shift, 2 + shift, width() - 2 + shift, height() - 2 + shift};
  gfx::Font f = font();
  f.color = gfx::clBtnText;
  const Rect cell = draw::glyphCell(glyph_, numGlyphs_, 0);
  const int gw = glyph_.empty() ? 0 : cell.width();
  const int gh = glyph_.empty() ? 0 : cell.height();
  const int tw = caption_.empty() ? 0 : draw::accelWidth(caption_, f);
  // Spacing counts only between two visible parts, so a lone glyph or caption stays centred.
  const int gap = gw > 0 && tw > 0 ? draw::kGlyphSpacing : 0;
  const int bx = face.left + (face.width() - (gw + gap + tw)) / 2;
  gfx::CanvasSaver saver(canvas);
  canvas.clipTo(face);
  const bool enabled = effectivelyEnabled();
  draw::glyph(canvas, {bx, face.top + (face.height() - gh) / 2}, glyph_, numGlyphs_, enabled);
  if (tw == 0) return;
  const gfx::Point t{bx + gw + gap, face.top + (face.height() - f.textHeight()) / 2};
  if (enabled)
    draw::accelText(canvas, t, caption_, f);
  else
    draw::greyedAccelText(canvas, t, caption_, f);
}

}  // namespace dm::ui
