#pragma once

// The platform library's ABI version: bumped whenever a change to the library
// would break a dealdesk.dll built against the previous one. The soname and the
// client bundle's manifest carry the same number.
namespace dm {
inline constexpr int kPlatformAbi = 1;
int platformAbi();  // the ABI of the library actually loaded
}  // namespace dm
