// TCardDeck: a windowless control showing one playing-card picture chosen by
// its card value. It draws nothing but the picture, with the card's three
// outermost pixels at each corner cut against what lies beneath.
//
// [ui-thread] Created, changed and painted on the UI thread only.
#ifndef DM_DEALDESK_CONTROLS_CARD_DECK_H
#define DM_DEALDESK_CONTROLS_CARD_DECK_H

#include <cstdint>
#include <string>

#include "platform/ui/control.h"

namespace dm {

// A card value as the control holds it: 1 to 52 the cards, 53 the joker, 54 to
// 62 the nine backs; any other value shows nothing.
using cdCardDeck = std::uint8_t;

// The picture name of a card value: the first row of the 62-row table with that
// value, else "$" and the value as eight hex digits (taken as a signed 8-bit
// number widened to 32 bits), a name no picture has.
std::string CardPictureName(cdCardDeck value);

class TCardDeck : public ui::GraphicControl {
 public:
  // 71 x 96, value 1 (the Ace of Spades).
  TCardDeck();

  cdCardDeck value() const { return value_; }
  // A different value is stored and the control is repainted before the call
  // returns (what lies beneath, the picture, what lies above); the same value
  // does nothing.
  void setValue(cdCardDeck value);

  bool stretch() const { return stretch_; }
  // Writing false first sets the size back to 71 x 96 (height, then width);
  // either way a repaint is scheduled. The current value does nothing.
  void setStretch(bool on);

  // Loads the picture by name and draws it: scaled over the whole control when
  // stretched, else at natural size at the top-left with the corners cut.
  void paint(gfx::Canvas& canvas) override;
  // A picture of at least the control's size covers it; with the top-left pixel
  // in the clip, every cut corner takes the colour beneath that one pixel, so
  // that pixel is all that needs painting beneath. Otherwise all of it.
  ui::Rect beneathShown(const ui::Rect& clip) const override;

 private:
  // The picture of the current value, looked up by name once per value and
  // picture store.
  const gfx::Picture& picture() const;
  void paintCorners(gfx::Canvas& canvas, const gfx::Picture& picture);

  cdCardDeck value_ = 0;
  bool stretch_ = false;
};

}  // namespace dm

#endif
