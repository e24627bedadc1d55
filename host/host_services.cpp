// The fifteen host services, exported from the program (ENABLE_EXPORTS) so the
// plug-in modules resolve them when they are loaded. Each forwards to the one
// HostRuntime; outside a running host they do nothing and answer 0.
#include "host/host_runtime.h"
#include "runtime_api/duzirod.h"
#include "runtime_api/plugin_abi.h"

using dm::host::HostRuntime;

extern "C" {

// The runtime is asked for anew on each call rather than kept, so a module's call made while none
// exists ends here without effect.
void HostShowDialog(uint32_t inst) {
  if (auto* r = HostRuntime::current()) r->showDialog(inst);
}

uint16_t HostCreateDialog(uint32_t inst, uint16_t templateId, const void* module) {
  auto* r = HostRuntime::current();
  // Without a runtime the module is told DM_NO_DIALOG. The braces give both arms the same 16-bit
  // type and would refuse a constant that does not fit.
  return r ? r->createDialog(inst, templateId, module) : uint16_t{DM_NO_DIALOG};
}

void HostSetDialogText(uint32_t inst, uint16_t controlId, const char* text) {
  if (auto* r = HostRuntime::current()) r->setDialogText(inst, controlId, text);
}

void HostGetUserHandle(uint32_t inst, char* buffer, uint16_t size) {
  if (auto* r = HostRuntime::current()) {
    r->getUserHandle(inst, buffer, size);
  } else if (buffer && size) {
    // With no runtime to write the buffer, it is ended at its first byte, so the module reads an
    // empty string and not leftover memory. A null buffer or a size of 0 is left untouched.
    buffer[0] = '\0';
  }
}

void HostSetPlugName(uint32_t inst, const char* name) {
  if (auto* r = HostRuntime::current()) r->setPlugName(inst, name);
}

void HostSetTitle(uint32_t inst, const char* title) {
  if (auto* r = HostRuntime::current()) r->setTitle(inst, title);
}

void HostEndInstance(uint32_t inst) {
  if (auto* r = HostRuntime::current()) r->endInstance(inst);
}

int32_t HostBeginCommand(uint32_t inst) {
  auto* r = HostRuntime::current();
  return r ? r->beginCommand(inst) : 0;
}

void HostEndCommand(uint32_t inst) {
  if (auto* r = HostRuntime::current()) r->endCommand(inst);
}

void HostSetCommandResult(uint32_t inst, uint16_t result) {
  if (auto* r = HostRuntime::current()) r->setCommandResult(inst, result);
}

uint16_t HostPoll(uint32_t inst) {
  auto* r = HostRuntime::current();
  // Without a runtime the link reads as dropped, not as running, so a module that polls to learn
  // whether to go on is told to stop.
  return r ? r->poll(inst) : uint16_t{DM_POLL_DROPPED};
}

void HostStartPlug(uint32_t inst, const char* moduleFile, const char* extra) {
  if (auto* r = HostRuntime::current()) r->startPlug(inst, moduleFile, extra);
}

void* HostGetInstanceData(uint32_t inst) {
  auto* r = HostRuntime::current();
  // A module gets null here when no runtime exists, so it must test the pointer before using it.
  return r ? r->getInstanceData(inst) : nullptr;
}

void HostSetInstanceData(uint32_t inst, void* data) {
  if (auto* r = HostRuntime::current()) r->setInstanceData(inst, data);
}

// The length has 16 bits, so one call carries at most 65535 bytes. A larger count is cut by the
// conversion before it arrives: 70000 becomes 4464.
void HostSendData(uint32_t inst, const void* bytes, uint16_t length) {
  if (auto* r = HostRuntime::current()) r->sendData(inst, bytes, length);
}

}  // extern "C"
