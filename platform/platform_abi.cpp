/*
 * Out of line, so callers get the number compiled into the library.
 */
#include "platform/platform_abi.h"

int dm::platformAbi() { return kPlatformAbi; }
