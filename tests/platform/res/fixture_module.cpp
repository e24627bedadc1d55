// A module that reads its own resources from inside, as a plug-in does.

#include <cstdint>

#include "platform/res/resources.h"
#include "runtime_api/plugin_abi.h"

extern "C" DM_PLUG_EXPORT std::uint32_t PLUGPROBE(const char* pictureName) {
  return static_cast<std::uint32_t>(
      dm::res::moduleResources(reinterpret_cast<const void*>(&PLUGPROBE)).picture(pictureName).size());
}
