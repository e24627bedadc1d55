// `drawmaster-host serve`: listens, accepts callers and runs every plug-in
// entry point on the one event-loop thread until SIGINT or SIGTERM; with
// --workers N, N such processes share the port (worker_pool.h).
#ifndef DM_HOST_SERVER_H
#define DM_HOST_SERVER_H

#include "host/settings.h"

namespace dm::host {

// Runs the host; returns the program's exit status. Errors are one line on stderr.
int serve(const Settings& settings);

}  // namespace dm::host

#endif
