// The entry points the host runtime calls, one at a time on its event-loop thread.
#include <cstring>
#include <string>

#include "common/entry_guard.h"
#include "common/plug_message.h"
#include "common/top_ten_table.h"
#include "pitboss/pitboss_instance.h"
#include "pitboss/version_check.h"
#include "runtime_api/duzirod.h"
#include "runtime_api/plugin_abi.h"

namespace dm {
namespace {

constexpr char kGameTitle[] = "Video Poker Game";
constexpr char kViewerModule[] = "topboard.dll";
constexpr char kClientModuleName[] = "dealdesk.dll\0";
constexpr uint16_t kUserHandleSize = 21;

// Rebuilt from the file at every update; one per loaded module.
TTopTenTable topTenTable;

PitbossInstance* instanceOf(uint32_t inst) { return static_cast<PitbossInstance*>(HostGetInstanceData(inst)); }

void answer(uint32_t inst, uint16_t code, uint16_t commandResult) {
  const TPlugMessage reply = makePlugMessage(code);
  HostSendData(inst, reply.data(), reply.length);
  HostSetCommandResult(inst, commandResult);
}

// A message too short to hold what its code needs (an smScore without its score,
// an smTopTen without its flag) is treated like an unknown code: no answer, no
// command result. Nothing past the delivered length is ever read.
void handleCommand(uint32_t inst, const PlugMessageReader& message) {
  const std::optional<uint16_t> code = message.code();
  if (!code) return;
  switch (*code) {
    case smOpen: answer(inst, smOpenAck, 0); break;
    case smClose: answer(inst, smCloseAck, 1); break;
    case smResync: answer(inst, smReannounce, 0); break;
    case smScore:
      if (const std::optional<uint16_t> score = message.score()) {
        if (PitbossInstance* caller = instanceOf(inst)) caller->LastScore = *score;
        answer(inst, smScoreAck, 0);
      }
      break;
    case smTopTen:
      if (message.flag()) {
        if (PitbossInstance* caller = instanceOf(inst)) caller->TopTenRequested = true;
        answer(inst, smTopTenAck, 0);
      }
      break;
    default: break;
  }
}

std::string userHandle(uint32_t inst) {
  char buffer[kUserHandleSize] = {};
  HostGetUserHandle(inst, buffer, kUserHandleSize);
  return std::string(buffer, ::strnlen(buffer, kUserHandleSize));
}

// The caller's own last score under the caller's handle, as the instance ends.
void recordResult(uint32_t inst) {
  const std::string handle = userHandle(inst);
  const PitbossInstance* caller = instanceOf(inst);
  topTenTable.RecordTopTenResult(handle, caller ? caller->LastScore : 0);
}

}  // namespace
}  // namespace dm

using namespace dm;

extern "C" {

DM_PLUG_EXPORT uint16_t PLUGTYPE(uint32_t inst, char* buffer) {
  return guardEntry<uint16_t>(DM_PLUG_TYPE_GAME, [&] {
    HostSetTitle(inst, kGameTitle);
    HostSetInstanceData(inst, new PitbossInstance(inst));
    // Twelve characters of the client module's name and two zero bytes.
    static_assert(sizeof kClientModuleName == DM_PLUGTYPE_BUFFER_SIZE);
    if (buffer) std::memcpy(buffer, kClientModuleName, DM_PLUGTYPE_BUFFER_SIZE);
    return uint16_t{DM_PLUG_TYPE_GAME};
  });
}

DM_PLUG_EXPORT uint16_t PLUGCOMMAND(uint32_t inst, const void* message, uint16_t length) {
  return guardEntry<uint16_t>(DM_PLUG_HANDLED, [&] {
    HostBeginCommand(inst);
    handleCommand(inst, PlugMessageReader(message, length));
    HostEndCommand(inst);
    return uint16_t{DM_PLUG_HANDLED};
  });
}

DM_PLUG_EXPORT uint16_t PLUGPROCESS(uint32_t inst) {
  return guardEntry<uint16_t>(DM_PLUG_CONTINUE, [&] {
    const uint16_t result = HostPoll(inst) == DM_POLL_DROPPED ? DM_PLUG_END : DM_PLUG_CONTINUE;
    PitbossInstance* caller = instanceOf(inst);
    if (caller && caller->TopTenRequested) {
      HostStartPlug(inst, kViewerModule, "");
      caller->TopTenRequested = false;
    }
    return result;
  });
}

DM_PLUG_EXPORT void PLUGDESTROY(uint32_t inst) {
  guardEntry([&] { recordResult(inst); });
  // Whatever became of the result, the caller's record goes and the instance ends.
  delete instanceOf(inst);
  HostEndInstance(inst);
}

DM_PLUG_EXPORT uint32_t PLUGDLLSIZE(uint32_t inst) {
  return guardEntry<uint32_t>(0, [&] {
    PitbossInstance* caller = instanceOf(inst);
    return caller ? caller->host.measureClientFiles() : 0u;
  });
}

DM_PLUG_EXPORT uint16_t PLUGNEXTDLL(uint32_t inst, char* name, uint16_t, char* sameName, uint16_t) {
  return guardEntry<uint16_t>(DM_NEXTDLL_ALL_HANDED_OUT, [&] {
    PitbossInstance* caller = instanceOf(inst);
    if (caller) {
      return uint16_t{caller->host.handOutNext(name, sameName) ? DM_NEXTDLL_NAMED : DM_NEXTDLL_ALL_HANDED_OUT};
    }
    if (name) name[0] = '\0';
    if (sameName) sameName[0] = '\0';
    return uint16_t{DM_NEXTDLL_ALL_HANDED_OUT};
  });
}

DM_PLUG_EXPORT uint16_t PLUGDLLVERIFY(uint32_t, uint32_t mode, const void* fixedInfo, char* companyName,
                                      char* internalName, char* fileVersion, char* fileDescription) {
  return guardEntry<uint16_t>(DM_VERIFY_NOT_COMPARED, [&] {
    return checkClientModule(mode, fixedInfo, companyName, internalName, fileVersion, fileDescription);
  });
}

DM_PLUG_EXPORT void PLUGACTIVATE(uint32_t, uint16_t) {}
DM_PLUG_EXPORT void PLUGPAINT(uint32_t, uint32_t, uint32_t) {}
DM_PLUG_EXPORT void PLUGRESIZE(uint32_t, uint16_t, uint16_t) {}
DM_PLUG_EXPORT uint16_t PLUGDIALOG(uint32_t, uint16_t) { return DM_PITBOSS_DIALOG_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGDATA(uint32_t, uint16_t, uint32_t) { return DM_PITBOSS_DATA_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGUNIQUE(uint32_t, uint32_t, uint32_t) { return DM_PITBOSS_UNIQUE_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGBUTTON(uint32_t, uint16_t) { return DM_PITBOSS_BUTTON_ANSWER; }
DM_PLUG_EXPORT uint16_t PLUGMOUSE(uint32_t, uint16_t, uint16_t, uint16_t) { return DM_PITBOSS_MOUSE_ANSWER; }

}  // extern "C"
