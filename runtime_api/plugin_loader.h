// The entry points of a loaded module, looked up by the names of its table in
// plugin_exports.h: one struct per module with a typed pointer per entry point.
#ifndef DM_RUNTIME_API_PLUGIN_LOADER_H
#define DM_RUNTIME_API_PLUGIN_LOADER_H

#include <dlfcn.h>

#include <cstdint>

#include "runtime_api/plugin_abi.h"

namespace dm {

// One row of a module's table, for tests and logs.
struct ExportRow {
  const char* name;
  std::uint16_t ordinal;
};

#define DM_ENTRY_POINT_FIELD(name, type, ordinal) type name = nullptr;
#define DM_ENTRY_POINT_ROW(name, type, ordinal) ExportRow{#name, ordinal},
#define DM_ENTRY_POINT_LOOK_UP(name, type, ordinal) found.name = reinterpret_cast<type>(::dlsym(handle, #name));
#define DM_ENTRY_POINT_CHECK(name, type, ordinal) \
  if (!name) return #name;

// lookUp(handle) leaves null what the module does not export; firstMissing()
// names the first such entry point in table order, or is null when all are there.
#define DM_DEFINE_ENTRY_POINTS(Struct, TABLE)                           \
  struct Struct {                                                       \
    TABLE(DM_ENTRY_POINT_FIELD)                                         \
    static constexpr ExportRow exports[] = {TABLE(DM_ENTRY_POINT_ROW)}; \
    static Struct lookUp(void* handle) {                                \
      Struct found;                                                     \
      TABLE(DM_ENTRY_POINT_LOOK_UP)                                     \
      return found;                                                     \
    }                                                                   \
    const char* firstMissing() const {                                  \
      TABLE(DM_ENTRY_POINT_CHECK)                                       \
      return nullptr;                                                   \
    }                                                                   \
  };

DM_DEFINE_ENTRY_POINTS(DealdeskEntryPoints, DM_DEALDESK_ENTRY_POINTS)
DM_DEFINE_ENTRY_POINTS(PitbossEntryPoints, DM_PITBOSS_ENTRY_POINTS)
DM_DEFINE_ENTRY_POINTS(TopboardEntryPoints, DM_TOPBOARD_ENTRY_POINTS)

#undef DM_DEFINE_ENTRY_POINTS
#undef DM_ENTRY_POINT_CHECK
#undef DM_ENTRY_POINT_LOOK_UP
#undef DM_ENTRY_POINT_ROW
#undef DM_ENTRY_POINT_FIELD

}  // namespace dm

#endif
