// The Top Ten viewer's entry points, called by the host runtime on its event-loop thread.
#include <string>

#include "common/entry_guard.h"
#include "common/top_ten_table.h"
#include "runtime_api/duzirod.h"
#include "runtime_api/plugin_abi.h"

namespace dm {
namespace {

constexpr char kPlugName[] = "Video Pokr Top 10";
constexpr char kDialogTitle[] = "Video Poker Top 10";
constexpr uint16_t kTopTenDialog = 18;
constexpr uint16_t kFirstHandleControl = 600;
constexpr uint16_t kFirstScoreControl = 610;

// Never cleared: when the file cannot be read in full, the dialog shows what the
// last good load brought (ten free places before the first one).
TTopTenTable topTenTable;

void fillTopTenDialog(uint32_t inst) {
  for (std::size_t n = 0; n < kTopTenPlaces; ++n) {
    const TTopTenEntry& entry = topTenTable.entries[n];
    const auto place = static_cast<uint16_t>(n);
    HostSetDialogText(inst, kFirstHandleControl + place, std::string(entry.Handle()).c_str());
    HostSetDialogText(inst, kFirstScoreControl + place, std::to_string(entry.Score()).c_str());
  }
}

}  // namespace
}  // namespace dm

using namespace dm;

extern "C" {

DM_PLUG_EXPORT uint16_t PLUGTYPE(uint32_t inst, char*) {
  return guardEntry<uint16_t>(DM_PLUG_TYPE_VIEWER, [&] {
    HostSetPlugName(inst, kPlugName);
    return uint16_t{DM_PLUG_TYPE_VIEWER};
  });
}

DM_PLUG_EXPORT uint16_t PLUGPROCESS(uint32_t inst) {
  return guardEntry<uint16_t>(DM_PLUG_CONTINUE, [&] {
    // Any address inside this module names it; the table is one.
    if (HostCreateDialog(inst, kTopTenDialog, &topTenTable) == DM_NO_DIALOG) return uint16_t{DM_PLUG_CONTINUE};
    HostSetTitle(inst, kDialogTitle);
    topTenTable.LoadTopTen(kTopTenFileName);
    fillTopTenDialog(inst);
    HostShowDialog(inst);
    return uint16_t{DM_PLUG_CONTINUE};
  });
}

DM_PLUG_EXPORT void PLUGDESTROY(uint32_t) {}
DM_PLUG_EXPORT uint16_t PLUGUNIQUE(uint32_t, uint32_t, uint32_t) { return DM_TOPBOARD_UNIQUE_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGDIALOG(uint32_t, uint16_t) { return DM_TOPBOARD_DIALOG_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGBUTTON(uint32_t, uint16_t) { return DM_TOPBOARD_BUTTON_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGDATA(uint32_t, uint16_t, uint32_t) { return DM_TOPBOARD_DATA_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGMOUSE(uint32_t, uint16_t, uint16_t) { return DM_TOPBOARD_MOUSE_ANSWER; }

}  // extern "C"
