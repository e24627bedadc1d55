/*
 * Stores the panel's appearance and draws it in layers: fill, inner bevel, outer bevel, caption,
 * then the frame. Each accepted write asks for a redraw, and paint works out all positions afresh
 * from the current size and fields, so no geometry is cached. The two width setters check their
 * range first and leave the field alone when they refuse.
 */
#include "dealdesk/controls/graphic_panel.h"

#include <array>

#include "platform/ui/message_box.h"

namespace dm {
namespace {

constexpr std::size_t kMaxCaption = 255;

void refuse(const char* text) { ui::showMessage(text, ui::MessageKind::Error); }

// One ring of a bevel: the first colour takes the left column and the top row,
// the second the right column and the bottom row.
void ring(gfx::Canvas& canvas, int l, int t, int r, int b, gfx::TColor first, gfx::TColor second) {
  const std::array<gfx::Point, 3> upper = {{{l, b}, {l, t}, {r, t}}};
  const std::array<gfx::Point, 3> lower = {{{r, t}, {r, b}, {l, b}}};
  canvas.polyline(upper, first);
  canvas.polyline(lower, second);
}

}  // namespace

TGraphicPanel::TGraphicPanel() {
  font_ = gfx::Font{};
  setAlignment(ui::Alignment::taCenter);
  setHeight(41);
  setWidth(185);
  setColor(gfx::clSilver);
  setAlign(ui::Align::alNone);
  setBorderWidth(0);
  setBorderStyle(TBorderStyle::bsNone);
  setBevelWidth(1);
  setBevelOuter(TPanelBevel::bvRaised);
  setBevelInner(TPanelBevel::bvNone);
  // Comes last because setCaption repaints at once rather than scheduling it, so the other fields
  // should already hold their starting values.
  setCaption(name());
}

void TGraphicPanel::setFont(const gfx::Font& font) {
  font_ = font;
  invalidate();
}

void TGraphicPanel::setCaption(const std::string& caption) {
  caption_ = caption.substr(0, kMaxCaption);
  repaint();
}

void TGraphicPanel::setColor(gfx::TColor color) {
  color_ = color;
  invalidate();
}

void TGraphicPanel::setBevelWidth(std::int16_t width) {
  // An int16_t cannot exceed 32767, so the equality test is the whole upper limit.
  if (width < 1 || width == 32767) {
    refuse("Value must be between 1 and 32767.");
    return;
  }
  bevelWidth_ = width;
  invalidate();
}

void TGraphicPanel::setBorderWidth(std::int16_t width) {
  if (width < 0 || width == 32767) {
    refuse("Value must be between 0 and 32767.");
    return;
  }
  borderWidth_ = width;
  invalidate();
}

void TGraphicPanel::setBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  invalidate();
}

void TGraphicPanel::setBevelOuter(TPanelBevel bevel) {
  bevelOuter_ = bevel;
  invalidate();
}

void TGraphicPanel::setBevelInner(TPanelBevel bevel) {
  bevelInner_ = bevel;
  invalidate();
}

void TGraphicPanel::setAlignment(ui::Alignment alignment) {
  alignment_ = alignment;
  invalidate();
}

// `inset` moves every ring of the bevel further in (the inner bevel sits
// inside the outer one and the border gap).
void TGraphicPanel::paintBevel(gfx::Canvas& canvas, TPanelBevel bevel, int inset) const {
  if (bevel == TPanelBevel::bvNone) return;
  const bool raised = bevel == TPanelBevel::bvRaised;
  const gfx::TColor first = raised ? gfx::clBtnHighlight : gfx::clBtnShadow;
  const gfx::TColor second = raised ? gfx::clBtnShadow : gfx::clBtnHighlight;
  // A frame takes the outermost pixel, so every ring moves in by one to stay clear of it.
  const int s = borderStyle_ == TBorderStyle::bsSingle ? 1 : 0;
  // Each pass draws a ring one pixel further in. On a 185 x 41 panel with width 2, no frame and no
  // inset, the rings run from (0, 0) to (184, 40) and from (1, 1) to (183, 39).
  for (int k = 1; k <= bevelWidth_; ++k) {
    const int lt = k - 1 + s + inset;
    ring(canvas, lt, lt, width() - k - s - inset, height() - k - s - inset, first, second);
  }
}

void TGraphicPanel::paint(gfx::Canvas& canvas) {
  const int w = width(), h = height();
  canvas.fillRect({0, 0, w, h}, color_);
  const int outer = bevelOuter_ != TPanelBevel::bvNone ? bevelWidth_ : 0;
  paintBevel(canvas, bevelInner_, borderWidth_ + outer);
  paintBevel(canvas, bevelOuter_, 0);

  // The border gap counts only when there is an inner bevel. With both bevels, width 2 and border
  // 3, outer is 2, inner is 5, and the caption keeps 7 pixels from the left and right edges.
  const int inner = bevelInner_ != TPanelBevel::bvNone ? bevelWidth_ + borderWidth_ : 0;
  const int m = outer + inner;
  canvas.textAligned({m, 0, w - 1 - m, h - 1}, caption_, font_, ui::textAlign(alignment_));

  if (borderStyle_ == TBorderStyle::bsSingle) {
    const std::array<gfx::Point, 5> frame = {{{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}}};
    canvas.polyline(frame, gfx::clBlack);
  }
}

}  // namespace dm
