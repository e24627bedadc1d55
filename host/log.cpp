#include "host/log.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace dm::host {

void logLine(std::string_view line) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string text = std::string(stamp) + " drawmaster-host: ";
  // Control characters from the other side (a user name, a peer's program name)
  // would let it forge log lines; they are shown as '?'.
  for (char c : line) text.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace dm::host
