// Points where the host kills itself when DM_RESULTS_FAULT names them, so the
// crash tests can show what a crash right there keeps. Unset, nothing happens.
#ifndef DM_HOST_FAULT_POINT_H
#define DM_HOST_FAULT_POINT_H

namespace dm::host {

void dieHereIfAsked(const char* point);

}  // namespace dm::host

#endif
