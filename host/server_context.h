// What every caller of one serving host shares. Owned by the Server.
#ifndef DM_HOST_SERVER_CONTEXT_H
#define DM_HOST_SERVER_CONTEXT_H

#include <asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/accounts.h"
#include "host/client_files.h"
#include "host/hash_pool.h"
#include "host/host_runtime.h"
#include "host/login_throttle.h"
#include "host/one_time_token.h"
#include "host/settings.h"

namespace dm::host {

inline constexpr char kGameModule[] = "pitboss.dll";

struct ServerContext {
  asio::io_context& io;
  const Settings& settings;
  HostRuntime& runtime;
  Accounts& accounts;
  HashPool& hashPool;
  LoginThrottle& throttle;
  std::optional<OneTimeToken>& token;
  std::string dataDir;         // absolute; also the current directory
  ClientFiles clientFiles;     // the client files in memory, read once per file identity
  std::string tlsFingerprint;  // of the certificate TLS callers see; empty without TLS
  // Called once a caller's link has closed, so the server forgets it.
  std::function<void(std::uint64_t callerId)> callerClosed = {};
};

}  // namespace dm::host

#endif
