// The durable top-ten update against the bare replace it builds on, and the host
// plug-in's message rate through the test host runtime.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cstdio>

#include "common/plug_message.h"
#include "common/top_ten_table.h"
#include "runtime_api/plugin_loader.h"
#include "tests/common/host_runtime/test_host_runtime.h"
#include "tests/common/temp_dir.h"

namespace {

void BM_RecordTopTenResult(benchmark::State& state) {
  dm::test::TempDir dir;
  const std::string path = dir.file("TOPBOARD.DAT");
  dm::TTopTenTable table{};
  int32_t score = 0;
  for (auto _ : state) {
    table.RecordTopTenResult("caller", ++score % 5000, path);
  }
}
BENCHMARK(BM_RecordTopTenResult)->Unit(benchmark::kMicrosecond);

// Write a temporary file, fsync it, rename it over the data file; with the
// argument 1 also fsync the directory, the same durability the update gives.
void BM_BareFsyncRename(benchmark::State& state) {
  dm::test::TempDir dir;
  const std::string path = dir.file("TOPBOARD.DAT");
  const std::string temp = dir.file("TOPBOARD.DAT.tmp");
  const std::string directory = dir.path().string();
  const bool syncDirectory = state.range(0) == 1;
  std::array<uint8_t, dm::kTopTenFileSize> bytes{};
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), path.c_str());
    if (syncDirectory) {
      const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
      ::fsync(dirFd);
      ::close(dirFd);
    }
  }
}
BENCHMARK(BM_BareFsyncRename)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlugCommandTopTen(benchmark::State& state) {
  void* module = ::dlopen(PITBOSS_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    state.SkipWithError(::dlerror());
    return;
  }
  const dm::PitbossEntryPoints entry = dm::PitbossEntryPoints::lookUp(module);
  auto plugType = entry.PLUGTYPE;
  auto plugCommand = entry.PLUGCOMMAND;
  auto plugDestroy = entry.PLUGDESTROY;
  dm::test::TestHostRuntime& runtime = dm::test::TestHostRuntime::current();
  runtime.reset();
  char buffer[DM_PLUGTYPE_BUFFER_SIZE];
  plugType(1, buffer);
  const dm::TPlugMessage request = dm::makePlugMessage(dm::smTopTen);
  uint64_t sent = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plugCommand(1, request.data(), request.length));
    // The runtime records every call; forgetting them now and then keeps memory flat.
    if ((++sent & 1023) == 0) runtime.clearCalls();
  }
  state.SetItemsProcessed(static_cast<int64_t>(sent));
  dm::test::TempDir dir;
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  plugDestroy(1);
  std::filesystem::current_path(previous);
  runtime.reset();
  ::dlclose(module);
}
BENCHMARK(BM_PlugCommandTopTen);

}  // namespace

BENCHMARK_MAIN();
