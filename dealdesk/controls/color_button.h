// TColorButton: a windowed push button that draws itself: a face in a chosen
// colour, a two-pixel 3-D edge whose colours swap while it is down, an
// optional lamp at the top right and a vertically centred block of text lines.
// Momentary (down while a mouse button is held on it) or a toggle that can
// release the other lamp buttons of its parent.
//
// [ui-thread] Created, changed, painted and pressed on the UI thread only.
#ifndef DM_DEALDESK_CONTROLS_COLOR_BUTTON_H
#define DM_DEALDESK_CONTROLS_COLOR_BUTTON_H

#include <cstdint>
#include <string>
#include <vector>

#include "dealdesk/controls/lamp_text_layout.h"
#include "platform/gfx/color.h"
#include "platform/ui/control.h"

namespace dm {

enum class TToggleStyle : std::uint8_t { Normal, Toggle };

class TColorButton : public ui::WinControl {
 public:
  // 128 x 64, up, button-face colours, caption and single line equal to the
  // control's name at construction (empty), not a tab stop.
  TColorButton();

  // Setters compare first: writing the stored value does nothing. "Repaint"
  // below means a scheduled repaint.

  // Down. A change repaints.
  bool value() const { return value_; }
  void setValue(bool down);
  // The first text line. A different caption (exact comparison) is stored (at
  // most 255 characters), becomes line 0 (or the only line of an empty list)
  // and repaints.
  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);
  // Face and text background; the cleared background stays the parent's.
  gfx::TColor color() const { return color_; }
  void setColor(gfx::TColor color);
  gfx::TColor lightColor() const { return lightColor_; }
  void setLightColor(gfx::TColor color);
  gfx::TColor shadowColor() const { return shadowColor_; }
  void setShadowColor(gfx::TColor color);
  // Green lamp while down, red lamp while up.
  bool lightOn() const { return lightOn_; }
  void setLightOn(bool on);
  bool lightOff() const { return lightOff_; }
  void setLightOff(bool on);
  TToggleStyle style() const { return style_; }
  void setStyle(TToggleStyle style);
  // Horizontal placement of each line (named apart from the control's docking).
  TAlignStyle ALign() const { return textAlign_; }
  void setALign(TAlignStyle align);
  // Non-zero: pressing this toggle down releases the parent's other lamp
  // buttons. Stored without a repaint.
  std::int16_t groupIndex() const { return groupIndex_; }
  void setGroupIndex(std::int16_t index) { groupIndex_ = index; }

  // The text lines, owned by the button.
  const std::vector<std::string>& lines() const { return lines_; }
  // Copies `lines`; a non-empty list also becomes the caption (its line 0, of
  // which 255 characters are kept); always repaints.
  void setLines(const std::vector<std::string>& lines);
  // The list itself, for changes in place (which neither repaint nor touch the
  // caption) and for filling it from a window description.
  std::vector<std::string>& editLines() { return lines_; }

  // Shows the modal plain box "Please, read readme.txt about usage", then
  // yields "Press click to get details".
  std::string About() const;

  void paint(gfx::Canvas& canvas) override;
  // Any mouse button: focus; momentary goes down, toggle flips (and releases
  // the group); repaint.
  void mousePressed(const ui::MouseEvent& e) override;
  // Any mouse button: focus; momentary comes up and repaints.
  void mouseReleased(const ui::MouseEvent& e) override;

 private:
  void releaseGroup();
  void paintLines(gfx::Canvas& canvas, int d);

  bool value_ = false;
  std::string caption_;
  gfx::TColor color_ = gfx::clBtnFace;
  gfx::TColor lightColor_ = gfx::clBtnHighlight;
  gfx::TColor shadowColor_ = gfx::clBtnShadow;
  bool lightOn_ = false;
  bool lightOff_ = false;
  TToggleStyle style_ = TToggleStyle::Normal;
  std::vector<std::string> lines_;
  std::int16_t groupIndex_ = 0;
  TAlignStyle textAlign_ = TAlignStyle::Center;
};

}  // namespace dm

#endif
