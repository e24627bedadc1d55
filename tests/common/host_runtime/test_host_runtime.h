// A host runtime for tests: defines the fifteen services of runtime_api/duzirod.h,
// records every call in order, and answers from state a test sets beforehand.
//
// Link it whole into a program that is built with ENABLE_EXPORTS, so the host
// modules it loads resolve the services from that program. Single-threaded, like
// the host's event loop.
#ifndef DM_TESTS_COMMON_HOST_RUNTIME_TEST_HOST_RUNTIME_H
#define DM_TESTS_COMMON_HOST_RUNTIME_TEST_HOST_RUNTIME_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace dm::test {

enum class HostService {
  ShowDialog,
  CreateDialog,
  SetDialogText,
  GetUserHandle,
  SetPlugName,
  SetTitle,
  EndInstance,
  BeginCommand,
  EndCommand,
  SetCommandResult,
  Poll,
  StartPlug,
  GetInstanceData,
  SetInstanceData,
  SendData,
};

// One service call as it arrived. Which fields are filled depends on the service:
// `value` takes the integer argument (template or control id, size, result),
// `text`/`text2` the texts, `bytes` the sent data, `address` the pointer argument.
struct HostCall {
  HostService service;
  uint32_t inst;
  uint32_t value = 0;
  std::string text{};
  std::string text2{};
  std::vector<uint8_t> bytes{};
  const void* address = nullptr;
};

class TestHostRuntime {
 public:
  // The one runtime the services talk to.
  static TestHostRuntime& current();

  // Forgets every call and all state set for instances.
  void reset();
  // Forgets the recorded calls only.
  void clearCalls() { calls_.clear(); }

  const std::vector<HostCall>& calls() const { return calls_; }
  // The services called, in order.
  std::vector<HostService> services() const;
  // The calls of one service, in order.
  std::vector<HostCall> callsOf(HostService service) const;

  // What HostPoll returns for `inst` (0 until set).
  void setPollStatus(uint32_t inst, uint16_t status) { instances_[inst].pollStatus = status; }
  // The bytes HostGetUserHandle copies for `inst`: up to the buffer's size, then a
  // zero when there is room. A handle as long as the buffer arrives unterminated.
  void setUserHandle(uint32_t inst, std::string handle) { instances_[inst].userHandle = std::move(handle); }
  // Stores instance data as HostSetInstanceData would, without recording a call.
  void setInstanceData(uint32_t inst, void* data) { instances_[inst].data = data; }
  void* instanceData(uint32_t inst) const;
  // Instances that hold data and have not ended (HostEndInstance forgets the data).
  std::vector<uint32_t> liveInstances() const;
  // What HostCreateDialog returns (1 until set).
  void setCreateDialogResult(uint16_t result) { createDialogResult_ = result; }

  // Entry points of the services; each records its call.
  void record(HostCall call) { calls_.push_back(std::move(call)); }
  uint16_t pollStatus(uint32_t inst) { return instances_[inst].pollStatus; }
  const std::string& userHandle(uint32_t inst) { return instances_[inst].userHandle; }
  uint16_t createDialogResult() const { return createDialogResult_; }

 private:
  struct Instance {
    uint16_t pollStatus = 0;
    std::string userHandle;
    void* data = nullptr;
  };

  std::vector<HostCall> calls_;
  std::unordered_map<uint32_t, Instance> instances_;
  uint16_t createDialogResult_ = 1;
};

}  // namespace dm::test

#endif
