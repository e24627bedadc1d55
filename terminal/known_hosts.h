// Host certificates pinned on first use, as SSH pins host keys. The file holds
// one "HOST:PORT SHA256:<hex>" line per host; lines this program does not
// understand are kept as they are.
#ifndef DM_TERMINAL_KNOWN_HOSTS_H
#define DM_TERMINAL_KNOWN_HOSTS_H

#include <optional>
#include <string>

namespace dm::term {

class KnownHosts {
 public:
  explicit KnownHosts(std::string path) : path_(std::move(path)) {}

  // Empty when `fingerprint` is the one pinned for `host` (HOST:PORT), or when
  // the host is new and its fingerprint has just been pinned. Otherwise one line
  // for the user: a changed certificate, or a file that cannot be kept.
  std::optional<std::string> check(const std::string& host, const std::string& fingerprint);

  // The fingerprint pinned for `host`, if any.
  std::optional<std::string> pinned(const std::string& host) const;

 private:
  std::string path_;
};

}  // namespace dm::term

#endif
