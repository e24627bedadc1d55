/*
 * Builds the login form from three labelled fields and a note line, and hands out what was typed.
 * fill() starts each round: it sets the remembered names, discards an old password, restores the
 * hint and places the focus. The password leaves through takePassword(), which empties the field.
 */
#include "terminal/login_panel.h"

#include "terminal/password.h"

namespace dm::term {

namespace {

constexpr int kFieldLeft = 110;
constexpr gfx::TColor kCaption = gfx::rgb(96, 96, 96);
constexpr gfx::TColor kProblem = gfx::rgb(176, 0, 0);
constexpr const char* kHint = "The host and user name are remembered here; the password never is.";

// The label is 6 taller than its font height, which leaves room around the text.
ui::Label& addLabel(ui::WinControl& parent, int left, int top, int width, int height, gfx::TColor ink) {
  auto& label = parent.add<ui::Label>();
  label.setFont(gfx::Font{std::string(gfx::systemFontName), gfx::FontStyle::Regular, height, ink});
  label.setAutoSize(false);
  label.setTransparent(true);
  label.setBounds(left, top, width, height + 6);
  return label;
}

}  // namespace

LoginPanel::LoginPanel(int width) : width_(width) {
  setColor(gfx::clBtnFace);
  host_ = &addField(14, "Host");
  user_ = &addField(42, "User name");
  password_ = &addField(70, "Password");
  password_->setPasswordChar('*');
  note_ = &addLabel(*this, 20, 100, width_ - 40, 12, kCaption);
  note_->setCaption(kHint);
}

// With a width of 400 the edit is 400 - 110 - 20 = 270 wide, ending 20 short of the right edge;
// its caption ends 4 before the edit.
ui::Edit& LoginPanel::addField(int top, const char* caption) {
  addLabel(*this, 20, top + 3, kFieldLeft - 24, 13, kCaption).setCaption(caption);
  auto& edit = add<ui::Edit>();
  edit.setBounds(kFieldLeft, top, width_ - kFieldLeft - 20, 22);
  edit.setMaxLength(255);
  return edit;
}

void LoginPanel::fill(const RememberedLogin& login) {
  host_->setText(login.host);
  user_->setText(login.user);
  // Taking the old password out gives a string that can be overwritten, not just an emptied field.
  std::string old = takePassword();
  wipe(old);
  setNote(kHint, false);
  ui::Edit* first = login.host.empty() ? host_ : login.user.empty() ? user_ : password_;
  first->setFocus();
}

void LoginPanel::setNote(const std::string& text, bool problem) {
  gfx::Font f = note_->font();
  f.color = problem ? kProblem : kCaption;
  note_->setFont(f);
  note_->setCaption(text);
}

// The caller gets its own copy and has to wipe it after use.
std::string LoginPanel::takePassword() {
  std::string secret = password_->text();
  password_->setText("");
  return secret;
}

}  // namespace dm::term
