/*
 * Works byte by byte: printable hands each char to appendPrintable, which keeps it or spells it as
 * four characters.
 */
#include "net/printable.h"

#include <cstdio>

namespace dm::net {

bool isPrintable(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u <= 0x7E;
}

void appendPrintable(std::string& out, char c) {
  if (isPrintable(c)) {
    out.push_back(c);
    return;
  }
  // Four characters and the NUL; the unsigned cast below keeps 0xE9 from sign-extending.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
  out.append(escaped);
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) appendPrintable(out, c);
  return out;
}

}  // namespace dm::net
