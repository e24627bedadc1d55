#include "platform/ui/label.h"

#include "platform/ui/draw.h"

namespace dm::ui {

Label::Label() { setBounds(0, 0, 65, 17); }

void Label::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  adjustSize();
  invalidate();
}

void Label::setAlignment(Alignment a) { change(alignment_, a); }

void Label::setLayout(TextLayout l) { change(layout_, l); }

void Label::setAutoSize(bool on) {
  if (on == autoSize_) return;
  autoSize_ = on;
  adjustSize();
}

void Label::setTransparent(bool on) { change(transparent_, on); }

void Label::fontChanged() {
  adjustSize();
  Control::fontChanged();
}

// A right-justified label keeps its right edge, the others their left edge.
void Label::adjustSize() {
  if (!autoSize_) return;
  const int w = draw::accelWidth(caption_, font());
  const int h = font().textHeight();
  const int x = alignment_ == Alignment::taRightJustify ? left() + width() - w : left();
  setBounds(x, top(), w, h);
}

void Label::paint(gfx::Canvas& canvas) {
  if (!transparent_) canvas.fillRect(clientRect(), color());
  const gfx::Font& f = font();
  const int tw = draw::accelWidth(caption_, f);
  const int th = f.textHeight();
  const int x = gfx::alignedLeft(clientRect(), tw, textAlign(alignment_));
  int y = 0;
  if (layout_ == TextLayout::tlCenter) y = (height() - th) / 2;
  if (layout_ == TextLayout::tlBottom) y = height() - th;
  if (effectivelyEnabled())
    draw::accelText(canvas, {x, y}, caption_, f);
  else
    draw::greyedAccelText(canvas, {x, y}, caption_, f);
}

}  // namespace dm::ui
