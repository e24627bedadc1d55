#pragma once

#include <string>

#include "platform/ui/control.h"

namespace dm::ui {

enum class TextLayout { tlTop, tlCenter, tlBottom };

// A line of text on the parent's surface. With autoSize (the default) the label takes
// the size of its caption in its font whenever either changes; otherwise it keeps its
// size and the text is clipped. The background is the label's colour unless
// transparent. "&x" shows x underlined and "&&" a plain "&".
// A disabled label draws its text greyed.
class Label : public GraphicControl {
 public:
  Label();

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);
  void setLayout(TextLayout l);
  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on);
  bool transparent() const { return transparent_; }
  void setTransparent(bool on);

  void paint(gfx::Canvas& canvas) override;

 protected:
  void fontChanged() override;

 private:
  void adjustSize();
  Rect changedPart(const std::string& old) const;
  int textTop() const;

  std::string caption_;
  Alignment alignment_ = Alignment::taLeftJustify;
  TextLayout layout_ = TextLayout::tlTop;
  bool autoSize_ = true;
  bool transparent_ = false;
  gfx::TextStamp stamp_;  // the caption as last drawn, for the next paint
};

}  // namespace dm::ui
