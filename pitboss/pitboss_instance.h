// What pitboss.dll keeps for one caller, handed to the host as the instance data.
#ifndef DM_PITBOSS_PITBOSS_INSTANCE_H
#define DM_PITBOSS_PITBOSS_INSTANCE_H

#include <cstdint>

#include "pitboss/t_host.h"

namespace dm {

// The score and the Top Ten request live here, per caller, rather than once per
// loaded module: with several callers on one module, a module-wide copy would
// record one caller's score under another's handle and start the viewer for
// whichever caller's instance happened to run next.
struct PitbossInstance {
  explicit PitbossInstance(uint32_t inst) : host(inst, kClientFiles) {}

  THost host;
  int32_t LastScore = 0;  // this caller's last smScore, 0 to 65535
  bool TopTenRequested = false;
};

}  // namespace dm

#endif
