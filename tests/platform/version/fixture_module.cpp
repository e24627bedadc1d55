/*
 * Gives a module that exports one C function, which returns 1.
 */
#include "runtime_api/plugin_abi.h"

extern "C" DM_PLUG_EXPORT int PLUGVERSIONED() { return 1; }
