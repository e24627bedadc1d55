// pitboss.dll loaded into the test host runtime, run in a directory of its own.
#ifndef DM_TESTS_PITBOSS_PITBOSS_FIXTURE_H
#define DM_TESTS_PITBOSS_PITBOSS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "common/plug_message.h"
#include "runtime_api/plugin_abi.h"
#include "tests/common/host_runtime/loaded_module.h"
#include "tests/common/host_runtime/test_host_runtime.h"
#include "tests/common/temp_dir.h"

namespace dm::test {

class PitbossTest : public ::testing::Test {
 protected:
  PitbossTest() : module_(PITBOSS_MODULE_PATH) { runtime().reset(); }
  // Ends what a test left running, as the host would, so nothing leaks.
  ~PitbossTest() override {
    for (uint32_t inst : runtime().liveInstances()) PLUGDESTROY(inst);
  }

  static TestHostRuntime& runtime() { return TestHostRuntime::current(); }

  // Delivers exactly `bytes`, in a buffer of exactly that size.
  uint16_t command(uint32_t inst, std::vector<uint8_t> bytes) {
    return PLUGCOMMAND(inst, bytes.empty() ? nullptr : bytes.data(), static_cast<uint16_t>(bytes.size()));
  }
  uint16_t command(uint32_t inst, const TPlugMessage& message) {
    return command(inst, std::vector<uint8_t>(message.data(), message.data() + message.length));
  }
  // An instance as the host starts one: PLUGTYPE, then a clean call record.
  void start(uint32_t inst) {
    char buffer[14];
    PLUGTYPE(inst, buffer);
    runtime().clearCalls();
  }

  InTempDir hostDir_;
  const TempDir& dir = hostDir_.dir();  // the host's current directory
  LoadedModule module_;
  PlugTypeFn PLUGTYPE = module_.entry<PlugTypeFn>("PLUGTYPE");
  PlugCommandFn PLUGCOMMAND = module_.entry<PlugCommandFn>("PLUGCOMMAND");
  PlugProcessFn PLUGPROCESS = module_.entry<PlugProcessFn>("PLUGPROCESS");
  PlugDestroyFn PLUGDESTROY = module_.entry<PlugDestroyFn>("PLUGDESTROY");
  PlugDllSizeFn PLUGDLLSIZE = module_.entry<PlugDllSizeFn>("PLUGDLLSIZE");
  PlugNextDllFn PLUGNEXTDLL = module_.entry<PlugNextDllFn>("PLUGNEXTDLL");
  PlugDllVerifyFn PLUGDLLVERIFY = module_.entry<PlugDllVerifyFn>("PLUGDLLVERIFY");
};

}  // namespace dm::test

#endif
