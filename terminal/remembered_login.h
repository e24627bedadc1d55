// The host and user name of the last login from the window's form, kept in the
// config folder so the form comes up filled in. The password is never kept.
#ifndef DM_TERMINAL_REMEMBERED_LOGIN_H
#define DM_TERMINAL_REMEMBERED_LOGIN_H

#include <optional>
#include <string>

namespace dm::term {

struct RememberedLogin {
  std::string host;  // as typed: HOST, HOST:PORT or [V6]:PORT
  std::string user;
};

// $XDG_CONFIG_HOME/drawmaster/last-login
std::string rememberedLoginPath();

// What the file holds; empty fields when it is missing or cannot be read.
RememberedLogin loadRememberedLogin(const std::string& path);

// Replaces the file (created owner-only, with its folder); empty when done,
// else one line saying why not.
std::optional<std::string> saveRememberedLogin(const std::string& path, const RememberedLogin& login);

}  // namespace dm::term

#endif
