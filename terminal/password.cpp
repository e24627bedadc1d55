/*
 * Reads a password from the controlling terminal itself, so redirected input or output does not
 * matter, and clears secrets from memory after use.
 */
#include "terminal/password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace dm::term {

void wipe(std::string& secret) {
  // explicit_bzero is not optimised away, unlike a plain memset before the string is cleared.
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

bool haveTerminal() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) ::close(tty);
  return tty >= 0;
}

std::optional<std::string> askPassword(const std::string& prompt, std::string& error) {
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    error = "no terminal to ask for the password on: use --password-file FILE";
    return std::nullopt;
  }
  termios saved{};
  const bool isTty = tcgetattr(tty, &saved) == 0;
  if (isTty) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still shows the final newline, so later output starts on a fresh line.
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH also discards input typed before the prompt.
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  (void)!::write(tty, prompt.data(), prompt.size());
  std::string line;
  char c = 0;
  while (::read(tty, &c, 1) == 1 && c != '\n') line += c;
  if (isTty) tcsetattr(tty, TCSAFLUSH, &saved);
  ::close(tty);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace dm::term
