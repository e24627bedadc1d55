// The login form inside the terminal's window: host, user name and password
// (shown as dots), with a line beneath for a hint or what was wrong.
//
// [ui-thread]
#ifndef DM_TERMINAL_LOGIN_PANEL_H
#define DM_TERMINAL_LOGIN_PANEL_H

#include <string>

#include "platform/ui/ui.h"
#include "terminal/remembered_login.h"

namespace dm::term {

class LoginPanel : public ui::WinControl {
 public:
  explicit LoginPanel(int width);

  // Fills host and user, empties the password and focuses the first empty field.
  void fill(const RememberedLogin& login);
  // The line beneath the fields: a hint, or in red what is wrong.
  void setNote(const std::string& text, bool problem);

  std::string host() const { return host_->text(); }
  std::string user() const { return user_->text(); }
  // The password typed, and the field emptied.
  std::string takePassword();

 private:
  ui::Edit& addField(int top, const char* caption);

  int width_;
  ui::Edit* host_ = nullptr;
  ui::Edit* user_ = nullptr;
  ui::Edit* password_ = nullptr;
  ui::Label* note_ = nullptr;
};

}  // namespace dm::term

#endif
