// Account names are the handles the plug-ins see: 1 to 20 printable ASCII
// characters (0x20 to 0x7E), so that they fit HostGetUserHandle's 21 bytes,
// with no blank at either end (a name that only looks like another).
#ifndef DM_HOST_ACCOUNT_NAME_H
#define DM_HOST_ACCOUNT_NAME_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dm::host {

inline constexpr std::size_t kMaxAccountName = 20;

// Empty when `name` may be an account name, else one line saying why not.
std::optional<std::string> accountNameProblem(std::string_view name);

}  // namespace dm::host

#endif
