// Where the host keeps its TLS identity inside the data folder.
#ifndef DM_HOST_TLS_FILES_H
#define DM_HOST_TLS_FILES_H

#include <string>

namespace dm::host {

inline std::string tlsKeyPath(const std::string& dataDir) { return dataDir + "/tls/host.key"; }
inline std::string tlsCertificatePath(const std::string& dataDir) { return dataDir + "/tls/host.crt"; }

}  // namespace dm::host

#endif
