// The game window: the five table cards and their "Hold" marks on the black band,
// the button row with the credits display, and the pay table beside a fan of
// hearts. It forwards every user action and timer event to its hand controller
// and carries out the controller's view operations on its controls.
//
// [ui-thread] Created, driven and destroyed on the UI thread only (by the client
// entry points); every handler runs to its end before the next event, except
// that Timer1 keeps firing inside the message boxes of Exit and About.
#ifndef DM_DEALDESK_WINDOW_FORM1_H
#define DM_DEALDESK_WINDOW_FORM1_H

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/plug_message.h"
#include "dealdesk/controls/card_deck.h"
#include "dealdesk/controls/color_button.h"
#include "dealdesk/controls/graphic_panel.h"
#include "dealdesk/game/card_dealer.h"
#include "dealdesk/game/hand_controller.h"
#include "dealdesk/game/hand_view.h"
#include "platform/ui/ui.h"

namespace dm {

class TForm1 : public ui::Form, public THandView {
 public:
  // Builds every control as the window description gives it, starts Timer1 at
  // 1000 ms and runs FormCreate. The window is not shown yet. `seedSource`
  // seeds the controller's deck once (tests pass fixedSeed).
  explicit TForm1(SeedSource seedSource = clockAndEntropySeed);
  ~TForm1() override;

  // Connection members of the client entry points: the state their next
  // PLUGPROCESS acts on, and the one buffer they send from. Both zero at first.
  uint16_t ConnectionState = 0;
  TPlugMessage OutMessage;

  THandController& Controller() { return controller_; }

  // Frees the window once that is safe: at once, or, while one of its message
  // boxes is open (its handler is still running below), closes the box and frees
  // the window once the loop is back above that handler (ui::destroyWhenUnwound).
  static void dispose(std::unique_ptr<TForm1> form);

  // The controls, named and ordered as the window description has them; the
  // form's control tree owns them.
  ui::Shape* Shape2 = nullptr;
  TCardDeck* CardDeck10 = nullptr;
  TGraphicPanel* GraphicPanel1 = nullptr;
  TCardDeck* CardDeck1 = nullptr;
  TCardDeck* CardDeck2 = nullptr;
  TCardDeck* CardDeck3 = nullptr;
  TCardDeck* CardDeck4 = nullptr;
  TCardDeck* CardDeck5 = nullptr;
  ui::Label* Hold1 = nullptr;
  ui::Label* Hold2 = nullptr;
  ui::Label* Hold3 = nullptr;
  ui::Label* Hold4 = nullptr;
  ui::Label* Hold5 = nullptr;
  ui::Shape* Shape1 = nullptr;
  ui::Label* Pot = nullptr;
  ui::Label* Label1 = nullptr;
  ui::Label* Label2 = nullptr;
  ui::Label* Label3 = nullptr;
  ui::Label* Label4 = nullptr;
  ui::Label* Label5 = nullptr;
  ui::Label* Label6 = nullptr;
  ui::Label* Label7 = nullptr;
  ui::Label* Label8 = nullptr;
  ui::Label* Label9 = nullptr;
  TCardDeck* CardDeck6 = nullptr;
  ui::SpeedButton* SpeedButton1 = nullptr;
  TCardDeck* CardDeck7 = nullptr;
  TCardDeck* CardDeck8 = nullptr;
  TCardDeck* CardDeck9 = nullptr;
  TColorButton* DealOrDraw = nullptr;
  ui::Button* HoldButton1 = nullptr;
  ui::Button* HoldButton2 = nullptr;
  ui::Button* HoldButton3 = nullptr;
  ui::Button* HoldButton5 = nullptr;
  ui::Button* HoldButton4 = nullptr;
  ui::BitBtn* SoundButton = nullptr;
  ui::BitBtn* btnQuit = nullptr;
  TColorButton* ColorButton1 = nullptr;
  std::unique_ptr<ui::Timer> Timer1;

  // Event handlers.
  void FormCreate();
  // Writes csClosePending and hides the window itself; the platform's own close
  // handling does nothing more (caNone). PLUGDESTROY frees the window later.
  void FormClose(ui::CloseAction& action);
  // For CardDeck1..5 and HoldButton1..5: toggles the position named by the
  // last character of the sender's name.
  void HoldButton1Click(ui::Control& sender);
  void DealOrDrawClick(ui::Control& sender);
  void SoundButtonClick(ui::Control& sender);
  void btnQuitClick(ui::Control& sender);
  void ColorButton1Click(ui::Control& sender);
  void SpeedButton1Click(ui::Control& sender);
  void Timer1Timer(ui::Timer& sender);

  // THandView on the controls.
  void ShowCard(int position, TCardValue value) override;
  void ShowHoldMark(int position, bool shown) override;
  void EnableHoldButton(int position, bool enabled) override;
  void SetDealDrawCaption(std::string_view text) override;
  void ShowCredits(std::string_view text) override;
  void SetTimerEnabled(bool enabled) override;
  void SetTimerInterval(uint32_t milliseconds) override;
  void PlaySound(std::string_view fileName, TSoundWait wait) override;
  bool ShowMessageBox(TMessageKind kind, std::string_view text) override;
  void FocusDealDraw() override;
  void SetConnectionState(uint16_t state) override;

 protected:
  // Keyboard play: 1 to 5 hold or release the card above them and D deals or
  // draws, as clicks on those controls would; the window's own keys (Tab, and
  // Space or Enter on a focused button) keep their meaning.
  bool dialogKey(const ui::KeyEvent& e) override;

 private:
  // The window description: each control with its settings, in window order.
  void createControls();
  void createTableBand();
  void createPayTable();
  void createFan();
  void createButtons();
  TCardDeck* addCard(const char* name, int left, int top, TCardValue value);
  // Draws now what a change left to draw of a control's rectangle: the
  // controller may block the thread on a waited sound right after changing it.
  void showNow(ui::Control& control);

  THandController controller_;
  int openBoxes_ = 0;
  // The five controls of each kind by position, as the controller numbers them.
  std::array<TCardDeck*, kHandSize> tableCards_{};
  std::array<ui::Label*, kHandSize> holdMarks_{};
  std::array<ui::Button*, kHandSize> holdButtons_{};
};

}  // namespace dm

#endif
