// The window description of TForm1: every control with its settings, in the
// window's order (the order graphic controls are painted in and windowed ones
// are tabbed through).
#include <string>

#include "dealdesk/controls/card_pictures.h"
#include "dealdesk/game/cards.h"
#include "dealdesk/res/card_picture_names.h"
#include "dealdesk/window/form1.h"

namespace dm {

namespace {

using gfx::FontStyle;

// The default-made font stands for the plain look of the window; createControls and
// createTableBand set it on the form and on the panel.
const gfx::Font kSystemFont{};
const gfx::Font kHoldFont{"Arial", FontStyle::Bold, 16, gfx::clRed};
const gfx::Font kPayTableFont{"Arial", FontStyle::Bold, 13, gfx::clRed};
// Face and height stay those of the system font; the weight and the colour are what differ.
const gfx::Font kLampButtonFont{std::string(gfx::systemFontName), FontStyle::Bold, gfx::systemFontHeight, gfx::clRed};

gfx::Picture picture(std::string_view name) { return cardPicture(name); }

// Makes a T inside `parent`, then names and places it. The order in which these calls run becomes
// the window's order, so moving a call changes what is painted on top. The pointer returned is to
// the control that `parent.add` made; nothing here deletes it.
template <class T>
T* place(ui::WinControl& parent, const char* name, int left, int top, int width, int height) {
  T& control = parent.add<T>();
  control.setName(name);
  control.setBounds(left, top, width, height);
  return &control;
}

ui::Shape* blackShape(ui::WinControl& parent, const char* name, ui::ShapeType type, int left, int top, int width,
                      int height) {
  auto* shape = place<ui::Shape>(parent, name, left, top, width, height);
  shape->setShape(type);
  shape->setBrushColor(gfx::clBlack);
  return shape;
}

// `fixed` keeps the bounds passed in. `fitsText` lets the label take its size from caption and
// font, so its width and height may be passed as 0.
enum class LabelSize { fixed, fitsText };

// The window's labels draw red Arial on black, or over what lies beneath.
ui::Label* redLabel(ui::WinControl& parent, const char* name, int left, int top, int width, int height,
                    const gfx::Font& font, LabelSize size) {
  auto* label = place<ui::Label>(parent, name, left, top, width, height);
  label->setAutoSize(size == LabelSize::fitsText);
  label->setColor(gfx::clBlack);
  label->setFont(font);
  return label;
}

// Name and top left corner of one control in a row of equals; the size they share is given in the
// loop that reads the list.
struct Spot {
  const char* name;
  int left;
  int top;
};

}  // namespace

// Builds the window from back to front: a black shape is made before the cards and labels that lie
// on it. The control members get their values here and in the helpers called, so nothing may use
// them earlier.
void TForm1::createControls() {
  setName("Form1");
  setCaption("Drawmaster");
  setBounds(194, 152, 492, 351);
  setPosition(ui::Position::poScreenCenter);
  setBorderStyle(ui::BorderStyle::bsSingle);
  setBorderIcons(ui::BorderIcons::none);
  setFont(kSystemFont);
  setIcon(picture(kWindowIconPicture));
  // These calls name no form: the pictures are set for a kind of message, not for this window.
  ui::setMessagePicture(ui::MessageKind::Warning, picture(kWarningPicture));
  ui::setMessagePicture(ui::MessageKind::Information, picture(kInformationPicture));
  ui::setMessagePicture(ui::MessageKind::Error, picture(kErrorPicture));

  Shape2 = blackShape(*this, "Shape2", ui::ShapeType::stRectangle, 8, 208, 473, 129);
  // The lowest card of the fan that createFan continues. The next one starts at 344, so of this
  // card's 71 pixels the left 16 stay in view.
  CardDeck10 = addCard("CardDeck10", 328, 224, 23);
  createTableBand();
  Shape1 = blackShape(*this, "Shape1", ui::ShapeType::stRoundRect, 205, 152, 101, 41);
  // The label spans 213 to 297 across, inside Shape1's 205 to 306, and is made after it; being
  // transparent, it leaves the black of the shape as its ground.
  Pot = redLabel(*this, "Pot", 213, 160, 84, 19, kHoldFont, LabelSize::fixed);
  Pot->setAlignment(ui::Alignment::taCenter);
  Pot->setTransparent(true);
  createPayTable();
  createFan();
  createButtons();
}

// The panel is made first because cards and marks are children of the window, not of the panel,
// and lie over it. Their positions are therefore window coordinates, and they end above its lower
// edge at 145: cards at 8 + 96 = 104, marks at 112 + 25 = 137.
void TForm1::createTableBand() {
  GraphicPanel1 = place<TGraphicPanel>(*this, "GraphicPanel1", 0, 0, 492, 145);
  GraphicPanel1->setAlign(ui::Align::alTop);
  GraphicPanel1->setColor(gfx::clBlack);
  GraphicPanel1->setBevelOuter(TPanelBevel::bvLowered);
  GraphicPanel1->setBevelInner(TPanelBevel::bvLowered);
  GraphicPanel1->setAlignment(ui::Alignment::taCenter);
  GraphicPanel1->setFont(kSystemFont);

  const Spot cards[kHandSize] = {
      {"CardDeck1", 24, 8}, {"CardDeck2", 116, 8}, {"CardDeck3", 208, 8}, {"CardDeck4", 300, 8}, {"CardDeck5", 392, 8}};
  // Addresses of the named members, so that one loop can fill both the member and the array slot.
  // Entry i here must belong to entry i of `cards`.
  TCardDeck** cardMembers[kHandSize] = {&CardDeck1, &CardDeck2, &CardDeck3, &CardDeck4, &CardDeck5};
  for (int i = 0; i < kHandSize; ++i) {
    TCardDeck* card = addCard(cards[i].name, cards[i].left, cards[i].top, 58);
    // A click on a card goes to the same handler as a click on a hold button; the sender passed
    // along tells which control it was.
    card->onClick = [this](ui::Control& sender) { HoldButton1Click(sender); };
    *cardMembers[i] = tableCards_[i] = card;
  }

  const Spot marks[kHandSize] = {
      {"Hold1", 32, 112}, {"Hold2", 128, 112}, {"Hold3", 216, 112}, {"Hold4", 312, 112}, {"Hold5", 408, 112}};
  ui::Label** markMembers[kHandSize] = {&Hold1, &Hold2, &Hold3, &Hold4, &Hold5};
  for (int i = 0; i < kHandSize; ++i) {
    ui::Label* mark = redLabel(*this, marks[i].name, marks[i].left, marks[i].top, 49, 25, kHoldFont, LabelSize::fixed);
    mark->setAlignment(ui::Alignment::taCenter);
    mark->setCaption("Hold");
    // The marks start out hidden, with their caption already set, so showing one takes no more
    // than a change of visibility.
    mark->setVisible(false);
    *markMembers[i] = holdMarks_[i] = mark;
  }
}

void TForm1::createPayTable() {
  // Row i of kPayTable, lines[i] and members[i] belong together. A row added to the table needs an
  // entry in both lists, since an entry left out is filled with null.
  const Spot lines[kPayTable.size()] = {{"Label1", 24, 216},  {"Label2", 24, 240},  {"Label3", 24, 264},
                                        {"Label4", 24, 288},  {"Label5", 24, 312},  {"Label6", 176, 224},
                                        {"Label7", 176, 248}, {"Label8", 176, 272}, {"Label9", 176, 296}};
  ui::Label** members[kPayTable.size()] = {&Label1, &Label2, &Label3, &Label4, &Label5,
                                           &Label6, &Label7, &Label8, &Label9};
  for (size_t i = 0; i < kPayTable.size(); ++i) {
    // Sized to its caption: the stored sizes are what the captions take in this font.
    ui::Label* label =
        redLabel(*this, lines[i].name, lines[i].left, lines[i].top, 0, 0, kPayTableFont, LabelSize::fitsText);
    label->setCaption(std::string(kPayTable[i].caption));
    *members[i] = label;
  }
}

// Each card starts 16 pixels right of the one before and covers the rest of it, so the cards must
// be made from left to right: 344, 360, 376, 392, after CardDeck10 at 328.
void TForm1::createFan() {
  CardDeck6 = addCard("CardDeck6", 344, 224, 24);
  SpeedButton1 = place<ui::SpeedButton>(*this, "SpeedButton1", 56, 159, 25, 25);
  SpeedButton1->setGlyph(picture(kAboutButtonPicture));
  SpeedButton1->onClick = [this](ui::Control& sender) { SpeedButton1Click(sender); };
  CardDeck7 = addCard("CardDeck7", 360, 224, 25);
  CardDeck8 = addCard("CardDeck8", 376, 224, 26);
  CardDeck9 = addCard("CardDeck9", 392, 224, 14);
}

void TForm1::createButtons() {
  DealOrDraw = place<TColorButton>(*this, "DealOrDraw", 96, 152, 97, 41);
  DealOrDraw->setCaption("DEAL");
  DealOrDraw->setColor(gfx::clBlack);
  DealOrDraw->editLines() = {"DEAL"};
  DealOrDraw->setFont(kLampButtonFont);
  DealOrDraw->setTabOrder(0);
  DealOrDraw->onClick = [this](ui::Control& sender) { DealOrDrawClick(sender); };

  // HoldButton5 stands before HoldButton4 here and in `members`; the two lists must keep the same
  // order. With the tab order taken from i + 1, HoldButton5 gets 4 and HoldButton4 gets 5.
  const Spot holds[kHandSize] = {{"HoldButton1", 7, 108},
                                 {"HoldButton2", 107, 108},
                                 {"HoldButton3", 191, 108},
                                 {"HoldButton5", 383, 108},
                                 {"HoldButton4", 283, 108}};
  ui::Button** members[kHandSize] = {&HoldButton1, &HoldButton2, &HoldButton3, &HoldButton5, &HoldButton4};
  for (int i = 0; i < kHandSize; ++i) {
    ui::Button* button = place<ui::Button>(*this, holds[i].name, holds[i].left, holds[i].top, 26, 25);
    button->setEnabled(false);
    button->setTabStop(false);
    button->setVisible(false);
    button->setTabOrder(i + 1);
    button->onClick = [this](ui::Control& sender) { HoldButton1Click(sender); };
    *members[i] = button;
  }
  // In number order, unlike the lists above, so that index 3 is HoldButton4. It has to follow the
  // loop, which sets these pointers.
  holdButtons_ = {HoldButton1, HoldButton2, HoldButton3, HoldButton4, HoldButton5};

  SoundButton = place<ui::BitBtn>(*this, "SoundButton", 14, 155, 35, 33);
  SoundButton->setGlyph(picture(kSoundButtonPicture));
  SoundButton->setTabOrder(6);
  SoundButton->onClick = [this](ui::Control& sender) { SoundButtonClick(sender); };

  btnQuit = place<ui::BitBtn>(*this, "btnQuit", 424, 155, 65, 33);
  btnQuit->setCaption("Exit");
  btnQuit->setGlyph(picture(kExitButtonPicture));
  btnQuit->setTabOrder(7);
  btnQuit->onClick = [this](ui::Control& sender) { btnQuitClick(sender); };

  ColorButton1 = place<TColorButton>(*this, "ColorButton1", 320, 152, 97, 41);
  ColorButton1->setCaption("Top Ten");
  ColorButton1->setColor(gfx::clBlack);
  ColorButton1->editLines() = {"Top Ten"};
  ColorButton1->setFont(kLampButtonFont);
  ColorButton1->setTabOrder(8);
  ColorButton1->onClick = [this](ui::Control& sender) { ColorButton1Click(sender); };
}

TCardDeck* TForm1::addCard(const char* name, int left, int top, TCardValue value) {
  TCardDeck* card = place<TCardDeck>(*this, name, left, top, 71, 96);
  card->setValue(value);
  return card;
}

}  // namespace dm
