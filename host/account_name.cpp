#include "host/account_name.h"

namespace dm::host {

std::optional<std::string> accountNameProblem(std::string_view name) {
  if (name.empty()) return "an account name needs at least one character";
  if (name.size() > kMaxAccountName) {
    return "an account name has at most " + std::to_string(kMaxAccountName) + " characters";
  }
  for (char c : name) {
    if (c < 0x20 || c > 0x7E) return "an account name takes printable ASCII characters only";
  }
  if (name.front() == ' ' || name.back() == ' ') return "an account name may not begin or end with a blank";
  return std::nullopt;
}

}  // namespace dm::host
