/*
 * Builds, lays out and paints a modal message box with an optional picture, wrapped text and one
 * OK button. The constructor breaks the text into lines, sets up the button and then fixes the
 * positions, which painting later reuses without measuring again. Pictures come from a
 * process-wide table of replacements first and are otherwise drawn in code at each request.
 * showMessage() wraps all this in one blocking call.
 */
#include "platform/ui/message_box.h"

#include <array>
#include <cmath>

#include "platform/ui/draw.h"

namespace dm::ui {
namespace {

constexpr int kMargin = 12;
constexpr int kPicture = 32;
// Lines longer than this are broken between words.
constexpr int kWrapWidth = 420;

// Indexed by the numeric value of MessageKind, so a new kind needs a larger array. An empty entry
// means the built-in picture applies.
std::array<gfx::Picture, 4>& customPictures() {
  static std::array<gfx::Picture, 4> pictures;
  return pictures;
}

// A filled disc, drawn row by row so that it is symmetric at any size.
void disc(gfx::Canvas& c, double cx, double cy, double r, gfx::TColor color) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y) {
    // Measured from the middle of the pixel row: with cy = 16, rows 15 and 16 lie at -0.5 and +0.5
    // and get equal widths.
    const double dy = y + 0.5 - cy;
    // The last row can fall outside the circle and would give a negative square root: for cy = 16
    // and r = 15, row 31 has dy = 15.5.
    if (std::abs(dy) > r) continue;
    const double half = std::sqrt(r * r - dy * dy);
    c.fillRect({static_cast<int>(std::lround(cx - half)), y, static_cast<int>(std::lround(cx + half)), y + 1}, color);
  }
}

gfx::Picture warningPicture() {
  gfx::Picture p(kPicture, kPicture, draw::kTransparentKey);
  gfx::Canvas c(p);
  // A yellow triangle with a black rim and an exclamation mark.
  for (int y = 2; y < 30; ++y) {
    // Widens by one pixel on each side every two rows, from columns 15..16 at row 2 to columns
    // 2..29 at row 29.
    const int half = (y - 2) / 2 + 1;
    c.fillRect({16 - half, y, 16 + half, y + 1}, gfx::clBlack);
    if (y > 4 && y < 28) {
      // Leaves two black pixels at each side. Row 5 has half = 2 and so no yellow yet; row 6 is
      // the first with some.
      const int inner = half - 2;
      if (inner > 0) c.fillRect({16 - inner, y, 16 + inner, y + 1}, gfx::clYellow);
    }
  }
  c.fillRect({14, 10, 18, 21}, gfx::clBlack);
  c.fillRect({14, 23, 18, 26}, gfx::clBlack);
  return p;
}

gfx::Picture informationPicture() {
  gfx::Picture p(kPicture, kPicture, draw::kTransparentKey);
  gfx::Canvas c(p);
  disc(c, 16, 16, 15, gfx::clBlack);
  // One pixel less in radius than the disc beneath it, which leaves that one showing as a rim.
  disc(c, 16, 16, 14, gfx::clWhite);
  c.fillRect({14, 6, 18, 10}, gfx::clBlue);
  c.fillRect({14, 12, 18, 25}, gfx::clBlue);
  c.fillRect({12, 12, 14, 14}, gfx::clBlue);
  c.fillRect({12, 24, 20, 26}, gfx::clBlue);
  return p;
}

gfx::Picture errorPicture() {
  gfx::Picture p(kPicture, kPicture, draw::kTransparentKey);
  gfx::Canvas c(p);
  disc(c, 16, 16, 15, gfx::clMaroon);
  disc(c, 16, 16, 14, gfx::clRed);
  // A white cross, three pixels thick.
  for (int i = 0; i < 13; ++i) {
    // Over rows 9 to 21 this stroke runs from columns 9..11 to 21..23, and the next one from
    // 20..22 back to 8..10.
    c.fillRect({9 + i, 9 + i, 12 + i, 10 + i}, gfx::clWhite);
    c.fillRect({20 - i, 9 + i, 23 - i, 10 + i}, gfx::clWhite);
  }
  return p;
}

// Yields at least one line, even for empty text, and keeps blank ones: "a\r\n\nb" gives "a", ""
// and "b", and a final newline adds an empty line.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// Breaks a line between words so that no piece is wider than kWrapWidth, unless a
// single word is.
void wrapInto(std::vector<std::string>& out, const std::string& line, const gfx::Font& font) {
  // A line that fits goes out untouched, so blank lines survive as vertical space.
  if (font.textWidth(line) <= kWrapWidth) {
    out.push_back(line);
    return;
  }
  std::string current;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t space = line.find(' ', at);
    const std::string word = line.substr(at, space == std::string::npos ? std::string::npos : space - at);
    const std::string joined = current.empty() ? word : current + " " + word;
    // The check for an empty piece keeps an overlong first word from pushing a blank line ahead of
    // itself. The space at a break is dropped.
    if (!current.empty() && font.textWidth(joined) > kWrapWidth) {
      out.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    if (space == std::string::npos) break;
    at = space + 1;
  }
  out.push_back(current);
}

}  // namespace

std::string_view messageCaption(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "Warning";
    case MessageKind::Information: return "Information";
    case MessageKind::Error: return "Error";
    case MessageKind::Plain: break;
  }
  return "";
}

void setMessagePicture(MessageKind kind, const gfx::Picture& picture) {
  customPictures()[static_cast<std::size_t>(kind)] = picture;
}

gfx::Picture MessageBox::pictureFor(MessageKind kind) {
  const gfx::Picture& custom = customPictures()[static_cast<std::size_t>(kind)];
  if (!custom.empty()) return custom;
  switch (kind) {
    case MessageKind::Warning: return warningPicture();
    case MessageKind::Information: return informationPicture();
    case MessageKind::Error: return errorPicture();
    case MessageKind::Plain: break;
  }
  return {};
}

MessageBox::MessageBox(std::string_view text, MessageKind kind) : text_(text), kind_(kind) {
  for (const auto& line : splitLines(text)) wrapInto(lines_, line, font());
  setCaption(std::string(messageCaption(kind)));
  setBorderStyle(BorderStyle::bsDialog);
  setBorderIcons(BorderIcons::biSystemMenu);
  setPosition(Position::poScreenCenter);
  ok_ = &add<Button>();
  ok_->setName("OK");
  ok_->setCaption("&OK");
  ok_->setDefault(true);
  ok_->setCancel(true);
  ok_->setModalResult(ModalResult::mrOk);
  // Comes last because it measures the wrapped lines and places the button, so both must exist by
  // now.
  layOut();
}

// The picture at the top left, the text beside it (centred on the picture when it
// is shorter), the button centred below both.
void MessageBox::layOut() {
  const gfx::Font& f = font();
  int textW = 0;
  for (const auto& l : lines_) textW = std::max(textW, f.textWidth(l));
  const int textH = static_cast<int>(lines_.size()) * f.textHeight();
  const bool hasPicture = !pictureFor(kind_).empty();
  pictureRect_ = hasPicture ? Rect::sized(kMargin, kMargin, kPicture, kPicture) : Rect{};
  const int textLeft = hasPicture ? kMargin + kPicture + kMargin : kMargin + 4;
  const int textTop = hasPicture && textH < kPicture ? kMargin + (kPicture - textH) / 2 : kMargin + 2;
  textAt_ = {textLeft, textTop};
  const int contentBottom = std::max(hasPicture ? pictureRect_.bottom : 0, textTop + textH);
  const int buttonW = ok_->width();
  // The widest need wins: with a picture, text 100 pixels wide asks for 56 + 100 + 16 = 172, which
  // beats the minimum of 160.
  const int clientW = std::max({textLeft + textW + kMargin + 4, buttonW + 2 * kMargin, 160});
  const int buttonTop = contentBottom + kMargin + 2;
  ok_->setBounds((clientW - buttonW) / 2, buttonTop, buttonW, ok_->height());
  setClientSize(clientW, buttonTop + ok_->height() + kMargin);
}

void MessageBox::paint(gfx::Canvas& canvas) {
  if (!pictureRect_.empty()) {
    // Fetched anew at each paint, so a replaced picture shows up in an open box, but still at the
    // place reserved when the box was laid out.
    const gfx::Picture picture = pictureFor(kind_);
    canvas.drawTransparent({pictureRect_.left, pictureRect_.top}, picture, picture.bounds(), draw::kTransparentKey);
  }
  const gfx::Font& f = font();
  int y = textAt_.y;
  for (const auto& l : lines_) {
    canvas.textOut({textAt_.x, y}, l, f);
    // Must be the same step that layOut() used for the text's height, or the last lines would run
    // into the button.
    y += f.textHeight();
  }
}

bool showMessage(std::string_view text, MessageKind kind, WindowHandle owner) {
  MessageBox box(text, kind);
  box.setOwner(owner ? owner : app().ownerWindow());
  // Blocks until the box is left, so the box can live on the stack.
  return box.showModal() == ModalResult::mrOk;
}

}  // namespace dm::ui
