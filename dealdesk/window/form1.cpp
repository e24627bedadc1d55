/*
 * Binds the game's controls to its controller in both directions: clicks, keys and timer ticks
 * become controller calls, and the controller's view calls change the controls. Changes that may
 * come just before a blocking sound are painted at once. The window can be asked to go away while
 * one of its message boxes is still running, so openBoxes_ tells dispose whether to free it now or
 * later.
 */
#include "dealdesk/window/form1.h"

#include "dealdesk/game/connection_state.h"
#include "platform/sound/sound.h"

namespace dm {

TForm1::TForm1(SeedSource seedSource) : controller_(*this, std::move(seedSource)) {
  createControls();
  // A new timer runs at 1000 ms; the window sets neither value of its own.
  Timer1 = std::make_unique<ui::Timer>();
  Timer1->onTimer = [this](ui::Timer& timer) { Timer1Timer(timer); };
  onClose = [this](ui::Form&, ui::CloseAction& action) { FormClose(action); };
  // Must follow createControls, because StartGame writes the credits into Pot.
  FormCreate();
}

// Members are destroyed in reverse order of declaration, so without this reset controller_ would
// go before Timer1.
TForm1::~TForm1() {
  // No tick may reach the controller while the window comes apart.
  Timer1.reset();
}

void TForm1::dispose(std::unique_ptr<TForm1> form) {
  // With no box open, the parameter itself frees the form on return.
  if (!form || form->openBoxes_ == 0) {
    return;
  }
  form->Timer1->setEnabled(false);
  if (ui::Form* box = ui::app().modalForm()) {
    box->close();
  }
  ui::destroyWhenUnwound(std::move(form));
}

void TForm1::FormCreate() { controller_.StartGame(); }

void TForm1::FormClose(ui::CloseAction& action) {
  ConnectionState = csClosePending;
  hide();
  action = ui::CloseAction::caNone;
}

void TForm1::HoldButton1Click(ui::Control& sender) {
  const std::string& name = sender.name();
  if (!name.empty()) {
    // "HoldButton3" and "CardDeck3" both give 3. A name ending in another character gives a
    // position outside 1 to 5, which ToggleHold ignores.
    controller_.ToggleHold(name.back() - '0');
  }
}

void TForm1::DealOrDrawClick(ui::Control&) { controller_.DealOrDrawStep(); }

void TForm1::SoundButtonClick(ui::Control&) { controller_.ToggleSound(); }

void TForm1::btnQuitClick(ui::Control&) { controller_.ExitGame(); }

void TForm1::ColorButton1Click(ui::Control&) { controller_.RequestTopTen(); }

void TForm1::SpeedButton1Click(ui::Control&) { controller_.ShowAbout(); }

void TForm1::Timer1Timer(ui::Timer&) { controller_.TimerTick(); }

bool TForm1::dialogKey(const ui::KeyEvent& e) {
  // Shift is not tested, so a capital D works; Ctrl and Alt combinations go to the base class.
  const bool plain = !has(e.mods, ui::Modifiers::ctrl) && !has(e.mods, ui::Modifiers::alt);
  if (e.key == ui::Key::Character && plain) {
    if (e.ch >= U'1' && e.ch <= U'5') {
      // The key '3' picks index 2, the third card, whose name then leads back to position 3.
      HoldButton1Click(*tableCards_[e.ch - U'1']);
      return true;
    }
    if (e.ch == U'd' || e.ch == U'D') {
      DealOrDrawClick(*DealOrDraw);
      return true;
    }
  }
  return Form::dialogKey(e);
}

void TForm1::ShowCard(int position, TCardValue value) { tableCards_[position - 1]->setValue(value); }

void TForm1::ShowHoldMark(int position, bool shown) {
  ui::Label& mark = *holdMarks_[position - 1];
  mark.setVisible(shown);
  showNow(mark);
}

void TForm1::EnableHoldButton(int position, bool enabled) { holdButtons_[position - 1]->setEnabled(enabled); }

void TForm1::SetDealDrawCaption(std::string_view text) {
  DealOrDraw->setCaption(std::string(text));
  showNow(*DealOrDraw);
}

void TForm1::ShowCredits(std::string_view text) {
  Pot->setCaption(std::string(text));
  showNow(*Pot);
}

void TForm1::SetTimerEnabled(bool enabled) { Timer1->setEnabled(enabled); }

void TForm1::SetTimerInterval(uint32_t milliseconds) { Timer1->setInterval(milliseconds); }

void TForm1::PlaySound(std::string_view fileName, TSoundWait wait) {
  snd::play(fileName, wait == swWait ? snd::Wait::Yes : snd::Wait::No);
}

bool TForm1::ShowMessageBox(TMessageKind kind, std::string_view text) {
  const ui::MessageKind boxKind = kind == mkWarning ? ui::MessageKind::Warning : ui::MessageKind::Information;
  ++openBoxes_;
  const bool ok = ui::showMessage(text, boxKind, handle());
  // Runs on this form after the box has closed, which is why dispose must not free the form while
  // the count is above 0.
  --openBoxes_;
  return ok;
}

void TForm1::FocusDealDraw() { DealOrDraw->setFocus(); }

void TForm1::SetConnectionState(uint16_t state) { ConnectionState = state; }

void TForm1::showNow(ui::Control& control) {
  // StartGame shows the credits before the window is visible; they then appear with its first
  // ordinary paint.
  if (visible()) {
    paintNow(control.formRect().intersected(dirtyRect()));
  }
}

}  // namespace dm
