// The hosts that hold this terminal's login key, and for which account: one
// "HOST:PORT USER" line each, in the data folder beside the key. A host on the
// list is offered the key before any password.
#ifndef DM_TERMINAL_KEY_HOSTS_H
#define DM_TERMINAL_KEY_HOSTS_H

#include <optional>
#include <string>

namespace dm::term {

class KeyHosts {
 public:
  explicit KeyHosts(std::string path) : path_(std::move(path)) {}

  bool has(const std::string& host, const std::string& user) const;
  // Empty when done; otherwise one line that says why the file cannot be kept.
  std::optional<std::string> add(const std::string& host, const std::string& user);
  std::optional<std::string> remove(const std::string& host, const std::string& user);

 private:
  std::optional<std::string> rewrite(const std::string& host, const std::string& user, bool keep);
  std::string path_;
};

// $XDG_DATA_HOME/drawmaster/login_key.hosts.
std::string defaultKeyHostsPath();

}  // namespace dm::term

#endif
