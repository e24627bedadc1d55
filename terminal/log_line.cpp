#include "terminal/log_line.h"

#include <cstdio>
#include <iostream>

namespace dm::term {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7E) {
      out.push_back(c);
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
    out.append(escaped);
  }
  return out;
}

void logLine(std::string_view line) { std::cerr << "drawmaster: " << printable(line) << std::endl; }

}  // namespace dm::term
