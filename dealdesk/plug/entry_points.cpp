// The four entry points the terminal finds by name. They are the module's only
// exports (their table in plugin_exports.h) and let no exception escape into the terminal.
#include "dealdesk/plug/client_module.h"
#include "dealdesk/plug/form1_window.h"
#include "runtime_api/plugin_abi.h"

namespace {

// The module-wide game-window reference: made on first use, so loading the
// module creates nothing of its own. Never destroyed: a window still open when
// the process ends must not be torn down after the platform it stands on.
dm::ClientModule& clientModule() {
  static auto* module =
      new dm::ClientModule([](uintptr_t owner) { return dm::createForm1Window(owner, dm::clockAndEntropySeed); });
  return *module;
}

}  // namespace

extern "C" {

DM_PLUG_EXPORT uint16_t PLUGINIT(uint32_t inst, uint32_t /*value*/) {
  try {
    return clientModule().init(inst);
  } catch (...) {
    return DM_PLUG_HANDLED;
  }
}

DM_PLUG_EXPORT uint16_t PLUGPROCESS(uint32_t inst) {
  try {
    return clientModule().process(inst);
  } catch (...) {
    return DM_PLUG_HANDLED;
  }
}

DM_PLUG_EXPORT uint16_t PLUGCOMMAND(uint32_t inst, const void* message, uint16_t length) {
  try {
    return clientModule().command(inst, message, length);
  } catch (...) {
    return DM_PLUG_HANDLED;
  }
}

DM_PLUG_EXPORT void PLUGDESTROY(uint32_t inst) {
  try {
    clientModule().destroy(inst);
  } catch (...) {
    return;
  }
}

}  // extern "C"
