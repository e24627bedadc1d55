#include "platform/ui/label.h"

#include <algorithm>
#include <utility>

#include "platform/ui/draw.h"

namespace dm::ui {

Label::Label() { setBounds(0, 0, 65, 17); }

void Label::setCaption(std::string caption) {
  if (caption == caption_) return;
  const std::string old = std::exchange(caption_, std::move(caption));
  const Rect before = boundsRect();
  adjustSize();
  // A label that moved or grew was scheduled in both places already.
  if (boundsRect() == before) invalidate(changedPart(old));
}

// Where the caption's pixels can differ from those of `old`: a plain caption
// that starts at the same place keeps its first characters where they were, so
// only the ink of what follows them, old and new, is drawn again.
Rect Label::changedPart(const std::string& old) const {
  const bool accel = old.find('&') != std::string::npos || caption_.find('&') != std::string::npos;
  if (accel || !effectivelyEnabled()) return clientRect();
  const gfx::Font& f = font();
  const int x = gfx::alignedLeft(clientRect(), f.textWidth(caption_), textAlign(alignment_));
  if (x != gfx::alignedLeft(clientRect(), f.textWidth(old), textAlign(alignment_))) return clientRect();
  const auto same = static_cast<std::size_t>(
      std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(std::min(old.size(), caption_.size())),
                    caption_.begin())
          .first -
      old.begin());
  const int pen = x + f.textWidth(std::string_view(caption_).substr(0, same)), y = textTop();
  return unite(f.inkBounds(std::string_view(old).substr(same)).translated(pen, y),
               f.inkBounds(std::string_view(caption_).substr(same)).translated(pen, y));
}

int Label::textTop() const {
  const int th = font().textHeight();
  if (layout_ == TextLayout::tlCenter) return (height() - th) / 2;
  if (layout_ == TextLayout::tlBottom) return height() - th;
  return 0;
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
  const int x = gfx::alignedLeft(clientRect(), tw, textAlign(alignment_));
  const int y = textTop();
  if (effectivelyEnabled())
    draw::accelText(canvas, {x, y}, caption_, f, &stamp_);
  else
    draw::greyedAccelText(canvas, {x, y}, caption_, f);
}

}  // namespace dm::ui
