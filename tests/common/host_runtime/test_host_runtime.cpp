/*
 * Implements the host services as C functions that log their calls in one process-wide
 * TestHostRuntime and answer from its per-instance state. A service records first and only then
 * reads or changes that state, so the log has the call whatever the answer is. Tests prepare
 * answers and inspect calls through the same object. It outlives the single test, so reset() is
 * what keeps one test's calls and instances from reaching the next.
 */
#include "tests/common/host_runtime/test_host_runtime.h"

#include <algorithm>
#include <cstring>

#include "runtime_api/duzirod.h"

namespace dm::test {

// Built on first use and kept until the program exits, so the test and the services, which receive
// no runtime pointer, reach the same object.
TestHostRuntime& TestHostRuntime::current() {
  static TestHostRuntime runtime;
  return runtime;
}

// Dropping the instances also brings poll status back to 0 and user handles back to empty, because
// the next access creates a default entry.
void TestHostRuntime::reset() {
  calls_.clear();
  instances_.clear();
  createDialogResult_ = 1;
}

std::vector<HostService> TestHostRuntime::services() const {
  std::vector<HostService> services;
  for (const HostCall& call : calls_) services.push_back(call.service);
  return services;
}

std::vector<HostCall> TestHostRuntime::callsOf(HostService service) const {
  std::vector<HostCall> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [service](const HostCall& call) { return call.service == service; });
  return found;
}

void* TestHostRuntime::instanceData(uint32_t inst) const {
  // Looks up with find so that asking about an unknown instance adds no entry, unlike pollStatus
  // and userHandle, which create one.
  const auto it = instances_.find(inst);
  return it == instances_.end() ? nullptr : it->second.data;
}

// An entry may exist only because a poll status or user handle was set or read, so the data
// pointer decides. The map is unordered, so the order of several instances is unspecified.
std::vector<uint32_t> TestHostRuntime::liveInstances() const {
  std::vector<uint32_t> live;
  for (const auto& [inst, state] : instances_) {
    if (state.data) live.push_back(inst);
  }
  return live;
}

}  // namespace dm::test

using dm::test::HostCall;
using dm::test::HostService;
using dm::test::TestHostRuntime;

namespace {

TestHostRuntime& runtime() { return TestHostRuntime::current(); }

// Null becomes an empty text, because a std::string cannot be built from a null pointer.
std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

extern "C" {

void HostShowDialog(uint32_t inst) { runtime().record({HostService::ShowDialog, inst}); }

uint16_t HostCreateDialog(uint32_t inst, uint16_t templateId, const void* module) {
  runtime().record({.service = HostService::CreateDialog, .inst = inst, .value = templateId, .address = module});
  return runtime().createDialogResult();
}

void HostSetDialogText(uint32_t inst, uint16_t controlId, const char* text) {
  runtime().record({.service = HostService::SetDialogText, .inst = inst, .value = controlId, .text = textOf(text)});
}

void HostGetUserHandle(uint32_t inst, char* buffer, uint16_t size) {
  runtime().record({.service = HostService::GetUserHandle, .inst = inst, .value = size});
  const std::string& handle = runtime().userHandle(inst);
  // With size 4, "abc" copies 3 bytes and gets its zero at index 3; "abcd" copies 4 and gets none,
  // since index 4 lies outside the buffer.
  const std::size_t copied = std::min<std::size_t>(handle.size(), size);
  std::memcpy(buffer, handle.data(), copied);
  if (copied < size) buffer[copied] = '\0';
}

void HostSetPlugName(uint32_t inst, const char* name) {
  runtime().record({.service = HostService::SetPlugName, .inst = inst, .text = textOf(name)});
}

void HostSetTitle(uint32_t inst, const char* title) {
  runtime().record({.service = HostService::SetTitle, .inst = inst, .text = textOf(title)});
}

void HostEndInstance(uint32_t inst) {
  runtime().record({HostService::EndInstance, inst});
  // Clears the data pointer only: poll status and user handle of the instance stay until reset().
  runtime().setInstanceData(inst, nullptr);
}

int32_t HostBeginCommand(uint32_t inst) {
  runtime().record({HostService::BeginCommand, inst});
  return 0;
}

void HostEndCommand(uint32_t inst) { runtime().record({HostService::EndCommand, inst}); }

void HostSetCommandResult(uint32_t inst, uint16_t result) {
  runtime().record({.service = HostService::SetCommandResult, .inst = inst, .value = result});
}

uint16_t HostPoll(uint32_t inst) {
  runtime().record({HostService::Poll, inst});
  return runtime().pollStatus(inst);
}

void HostStartPlug(uint32_t inst, const char* moduleFile, const char* extra) {
  runtime().record(
      {.service = HostService::StartPlug, .inst = inst, .text = textOf(moduleFile), .text2 = textOf(extra)});
}

void* HostGetInstanceData(uint32_t inst) {
  runtime().record({HostService::GetInstanceData, inst});
  return runtime().instanceData(inst);
}

void HostSetInstanceData(uint32_t inst, void* data) {
  runtime().record({.service = HostService::SetInstanceData, .inst = inst, .address = data});
  runtime().setInstanceData(inst, data);
}

void HostSendData(uint32_t inst, const void* bytes, uint16_t length) {
  const auto* first = static_cast<const uint8_t*>(bytes);
  // The bytes are copied, so the record still holds what was sent after the caller reuses its
  // buffer.
  runtime().record({.service = HostService::SendData,
                    .inst = inst,
                    .value = length,
                    .bytes = std::vector<uint8_t>(first, first + length)});
}

}  // extern "C"
