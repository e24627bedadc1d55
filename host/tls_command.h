// `drawmaster-host tls show|renew|switch`: the host's TLS identity, which
// callers pin by its fingerprint. A renewal waits beside the certificate in use
// until the operator has told the callers its fingerprint and switches to it.
#ifndef DM_HOST_TLS_COMMAND_H
#define DM_HOST_TLS_COMMAND_H

#include "host/settings.h"

namespace dm::host {

enum class TlsAction {
  Show,    // the fingerprint in use, and the waiting one if any
  Renew,   // makes a waiting certificate (a new one each time); the one in use stays
  Switch,  // puts the waiting certificate in use, keeping the old as "previous"
};

// The program's exit status; results on stdout, one-line errors on stderr.
int tlsCommand(const Settings& settings, TlsAction action);

}  // namespace dm::host

#endif
