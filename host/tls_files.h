// Where the host keeps its TLS identity inside the data folder.
#ifndef DM_HOST_TLS_FILES_H
#define DM_HOST_TLS_FILES_H

#include <string>

namespace dm::host {

inline std::string tlsKeyPath(const std::string& dataDir) { return dataDir + "/tls/host.key"; }
inline std::string tlsCertificatePath(const std::string& dataDir) { return dataDir + "/tls/host.crt"; }

// The identity in use, a renewed one waiting to be switched to, and the one it replaced.
enum class TlsSlot { Current, Next, Previous };

struct TlsIdentity {
  std::string key;
  std::string certificate;
};

inline TlsIdentity tlsIdentity(const std::string& dataDir, TlsSlot slot) {
  if (slot == TlsSlot::Current) return {tlsKeyPath(dataDir), tlsCertificatePath(dataDir)};
  const std::string stem = dataDir + (slot == TlsSlot::Next ? "/tls/next" : "/tls/previous");
  return {stem + ".key", stem + ".crt"};
}

}  // namespace dm::host

#endif
