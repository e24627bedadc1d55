/*
 * Builds each log record as one string of key=value pairs, with time, program and optional worker
 * number first, and writes it to standard error. Message and field values pass through the same
 * quoting, while keys go out unchanged.
 */
#include "host/log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "net/printable.h"

namespace dm::host {

namespace {

// Empty until a worker number is set, so it can be appended unconditionally; it carries its own
// leading space.
std::string workerField;

}  // namespace

void setLogWorker(unsigned number) { workerField = " worker=" + std::to_string(number); }

std::string logfmtValue(std::string_view value) {
  // An empty value is not bare and comes out as "", so the key still has a visible value.
  const bool bare = !value.empty() && std::ranges::all_of(value, [](char c) {
    return net::isPrintable(c) && c != ' ' && c != '=' && c != '"' && c != '\\';
  });
  if (bare) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    net::appendPrintable(quoted, c);
  }
  quoted.push_back('"');
  return quoted;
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
  // The finished line goes out in one call, not field by field, so other output is less likely to
  // land inside it.
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace dm::host
