/*
 * Ends the process with SIGKILL, which cannot be caught, so no destructor runs and no buffer is
 * flushed.
 */
#include "host/fault_point.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace dm::host {

void dieHereIfAsked(const char* point) {
  const char* fault = std::getenv("DM_RESULTS_FAULT");
  if (fault && std::strcmp(fault, point) == 0) ::kill(::getpid(), SIGKILL);
}

}  // namespace dm::host
