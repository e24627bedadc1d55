/*
 * Tells whether a text may serve as an account name, checking from the cheapest rule on and
 * answering with the first one broken.
 */
#include "host/account_name.h"

#include <algorithm>

#include "net/printable.h"

namespace dm::host {

std::optional<std::string> accountNameProblem(std::string_view name) {
  // Must stay first: front() and back() below need a character.
  if (name.empty()) return "an account name needs at least one character";
  if (name.size() > kMaxAccountName) {
    return "an account name has at most " + std::to_string(kMaxAccountName) + " characters";
  }
  if (!std::ranges::all_of(name, net::isPrintable)) return "an account name takes printable ASCII characters only";
  if (name.front() == ' ' || name.back() == ' ') return "an account name may not begin or end with a blank";
  return std::nullopt;
}

}  // namespace dm::host
