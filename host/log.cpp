#include "host/log.h"

#include <cstdio>
#include <ctime>

namespace dm::host {

namespace {

std::string workerField;

}  // namespace

void setLogWorker(unsigned number) { workerField = " worker=" + std::to_string(number); }

std::string logfmtValue(std::string_view value) {
  bool bare = !value.empty();
  std::string quoted = "\"";
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      quoted.append(escaped);
      bare = false;
      continue;
    }
    if (c == '"' || c == '\\') quoted.push_back('\\');
    if (c == ' ' || c == '=' || c == '"' || c == '\\') bare = false;
    quoted.push_back(c);
  }
  if (bare) return quoted.substr(1);
  return quoted + "\"";
}

void logLine(std::string_view line, std::initializer_list<LogField> fields) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string text = "time=";
  text.append(stamp).append(" app=drawmaster-host").append(workerField).append(" msg=").append(logfmtValue(line));
  for (const auto& [key, value] : fields) text.append(" ").append(key).append("=").append(logfmtValue(value));
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace dm::host
