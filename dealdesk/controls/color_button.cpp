/*
 * Holds the button's state, turns mouse presses into changes of the down value, and paints face,
 * edge, lamp and text from that state. A press may also bring sibling buttons up through their
 * setValue, which does not run releaseGroup again. Painting measures the lines and leaves their
 * placement to lampLineBoxes.
 */
#include "dealdesk/controls/color_button.h"

#include <cstdlib>

#include "platform/gfx/canvas.h"
#include "platform/ui/message_box.h"

namespace dm {
namespace {

constexpr std::size_t kMaxCaption = 255;

}  // namespace

TColorButton::TColorButton() {
  setHeight(64);
  setWidth(128);
  caption_ = name();
  lines_.push_back(name());
  setALign(TAlignStyle::Center);
  setTabStop(false);
}

void TColorButton::setValue(bool down) { change(value_, down); }
void TColorButton::setColor(gfx::TColor color) { change(color_, color); }
void TColorButton::setLightColor(gfx::TColor color) { change(lightColor_, color); }
void TColorButton::setShadowColor(gfx::TColor color) { change(shadowColor_, color); }
void TColorButton::setLightOn(bool on) { change(lightOn_, on); }
void TColorButton::setLightOff(bool on) { change(lightOff_, on); }
void TColorButton::setStyle(TToggleStyle style) { change(style_, style); }
void TColorButton::setALign(TAlignStyle align) { change(textAlign_, align); }

void TColorButton::setCaption(const std::string& caption) {
  // The caption holds 255 characters, so a longer text is compared as it would be kept.
  const std::string kept = caption.substr(0, kMaxCaption);
  if (kept == caption_) return;
  caption_ = kept;
  if (lines_.empty()) {
    lines_.push_back(caption_);
  } else {
    lines_[0] = caption_;
  }
  invalidate();
}

void TColorButton::setLines(const std::vector<std::string>& lines) {
  lines_ = lines;
  // An empty list leaves the previous caption in place.
  if (!lines_.empty()) caption_ = lines_[0].substr(0, kMaxCaption);
  invalidate();
}

std::string TColorButton::About() const {
  ui::showMessage("Please, read readme.txt about usage", ui::MessageKind::Plain);
  return "Press click to get details";
}

void TColorButton::mousePressed(const ui::MouseEvent&) {
  setFocus();
  if (style_ == TToggleStyle::Normal) {
    setValue(true);
  } else {
    setValue(!value_);
    // A toggle going up leaves its siblings alone. releaseGroup dereferences parent(), so the null
    // check has to stay ahead of it.
    if (value_ && groupIndex_ != 0 && parent()) releaseGroup();
  }
  invalidate();
}

void TColorButton::mouseReleased(const ui::MouseEvent&) {
  setFocus();
  if (style_ != TToggleStyle::Normal) return;
  setValue(false);
  invalidate();
}

// Only the parent's direct children count; their own group and style do not.
void TColorButton::releaseGroup() {
  for (const auto& child : parent()->children()) {
    auto* other = dynamic_cast<TColorButton*>(child.get());
    if (other && other != this && other->value()) other->setValue(false);
  }
}

void TColorButton::paint(gfx::Canvas& canvas) {
  const int W = width(), H = height();
  canvas.drawRect({0, 0, W - 1, H - 1}, gfx::clBlack, color_);
  // Swapping the edge colours and shifting the text makes the face look sunk while down.
  const gfx::TColor first = value_ ? shadowColor_ : lightColor_;
  const gfx::TColor second = value_ ? lightColor_ : shadowColor_;
  const int d = value_ ? 2 : 0;

  canvas.line({2, 2}, {2, H - 3}, first);
  canvas.line({1, 1}, {1, H - 2}, first);
  canvas.line({2, 2}, {W - 3, 2}, first);
  canvas.line({1, 1}, {W - 2, 1}, first);

  canvas.line({W - 2, H - 2}, {1, H - 2}, second);
  canvas.line({W - 3, H - 3}, {2, H - 3}, second);
  canvas.line({W - 2, H - 2}, {W - 2, 1}, second);
  canvas.line({W - 3, H - 3}, {W - 3, 2}, second);

  // At the default width of 128 the lamp spans x 98 to 113; value_ decides which of the two
  // colours can show.
  const gfx::Rect lamp{W - 30, 8, W - 15, 12};
  if (value_ && lightOn_) canvas.drawRect(lamp, gfx::clLime, gfx::clLime);
  if (!value_ && lightOff_) canvas.drawRect(lamp, gfx::clRed, gfx::clRed);

  paintLines(canvas, d);
}

void TColorButton::paintLines(gfx::Canvas& canvas, int d) {
  const gfx::Font& f = font();
  std::vector<int> widths;
  for (const std::string& line : lines_) widths.push_back(f.textWidth(line));
  // The sign of the font height is dropped: -13 gives lines of 17. One width per line keeps boxes
  // and lines_ on the same indices.
  const auto boxes = lampLineBoxes(width(), height(), d, std::abs(f.height) + 4, widths, textAlign_);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (!boxes[i]) continue;
    const gfx::Rect& box = *boxes[i];
    canvas.textRect(box, {box.left, box.top}, lines_[i], f, gfx::TextBackground::Opaque, color_);
  }
}

}  // namespace dm
