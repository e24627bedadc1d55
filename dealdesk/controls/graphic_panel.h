// TGraphicPanel: a windowless panel drawn entirely by itself: a filled
// rectangle with up to two bevels, an optional one-pixel black frame and a
// one-line caption. It holds no other controls.
//
// [ui-thread] Created, changed and painted on the UI thread only. The width
// setters may show a modal error box, which runs the event loop.
#ifndef DM_DEALDESK_CONTROLS_GRAPHIC_PANEL_H
#define DM_DEALDESK_CONTROLS_GRAPHIC_PANEL_H

#include <cstdint>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/control.h"

namespace dm {

enum class TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised };
enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };

class TGraphicPanel : public ui::GraphicControl {
 public:
  // 185 x 41, silver, raised outer bevel of width 1, no inner bevel, no frame,
  // centred caption equal to the control's name at construction (empty).
  TGraphicPanel();

  // None of the setters compares: every accepted write stores and redraws.

  // The caption's font, the panel's own; a write copies the attributes and
  // schedules a repaint.
  const gfx::Font& font() const { return font_; }
  void setFont(const gfx::Font& font);
  // At most 255 characters are kept; a write repaints before it returns.
  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);
  // Fill colour of the whole rectangle (the control's own; it does not follow
  // the parent).
  gfx::TColor color() const { return color_; }
  void setColor(gfx::TColor color);
  // 1 to 32766; anything else is refused with the error box
  // "Value must be between 1 and 32767." and changes nothing.
  std::int16_t bevelWidth() const { return bevelWidth_; }
  void setBevelWidth(std::int16_t width);
  // 0 to 32766; anything else is refused with "Value must be between 0 and 32767.".
  std::int16_t borderWidth() const { return borderWidth_; }
  void setBorderWidth(std::int16_t width);
  TBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TBorderStyle style);
  TPanelBevel bevelOuter() const { return bevelOuter_; }
  void setBevelOuter(TPanelBevel bevel);
  TPanelBevel bevelInner() const { return bevelInner_; }
  void setBevelInner(TPanelBevel bevel);
  ui::Alignment alignment() const { return alignment_; }
  void setAlignment(ui::Alignment alignment);

  void paint(gfx::Canvas& canvas) override;
  bool opaque() const override { return gfx::toPixel(color_).has_value(); }

 private:
  void paintBevel(gfx::Canvas& canvas, TPanelBevel bevel, int inset) const;

  gfx::Font font_;
  std::string caption_;
  gfx::TColor color_ = gfx::clSilver;
  std::int16_t bevelWidth_ = 1;
  std::int16_t borderWidth_ = 0;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
  TPanelBevel bevelOuter_ = TPanelBevel::bvRaised;
  TPanelBevel bevelInner_ = TPanelBevel::bvNone;
  ui::Alignment alignment_ = ui::Alignment::taCenter;
};

}  // namespace dm

#endif
