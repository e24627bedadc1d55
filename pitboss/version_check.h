// The check of a caller's copy of the client module against the host's own.
#ifndef DM_PITBOSS_VERSION_CHECK_H
#define DM_PITBOSS_VERSION_CHECK_H

#include <cstdint>

namespace dm {

// The host's own client module, found in the current directory ignoring case.
inline constexpr char kHostClientModule[] = "DEALDESK.DLL";

// PLUGDLLVERIFY. Result: 0 same version, 1 a caller string is empty, 2 older
// release or build, 3 older major or minor, 4 newer major, 7 no comparison asked
// (mode not 1) or another maker. `fixedInfo` is the caller's fixed version record
// (high half at byte 8, low half at byte 12); a null record gives 7. On return the
// four buffers (250 characters and a zero each; null ones skipped, and counted as
// empty) hold the host module's values.
uint16_t checkClientModule(uint32_t mode, const void* fixedInfo, char* companyName, char* internalName,
                           char* fileVersion, char* fileDescription);

}  // namespace dm

#endif
