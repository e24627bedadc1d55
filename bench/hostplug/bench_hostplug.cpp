// The durable top-ten update (RecordTopTenResult: under the file's lock, load,
// place, write a temporary file, fsync, rename, fsync the folder) against the
// bare replace it builds on (write, fsync, rename, fsync the folder, nothing
// else), and the host plug-in's message rate through the test host runtime.
//
// Each round runs the two kinds one operation each at a time, in a shuffled
// order, on the same disk (so both meet the same load); the ratio of a round is
// update time / bare replace time. The last line gives the
// median and range of the rounds' ratios with its target.
//
//   bench_hostplug [ROUNDS [OPERATIONS_PER_ROUND]]   (default 11 rounds of 40)
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/plug_message.h"
#include "common/top_ten_table.h"
#include "runtime_api/plugin_loader.h"
#include "tests/common/host_runtime/test_host_runtime.h"
#include "tests/common/temp_dir.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// What the update adds to the bare replace (the lock, one read of 660 bytes,
// the placing) is small beside the two fsyncs they share.
constexpr double kTarget = 1.25;

double secondsSince(SteadyClock::time_point t0) {
  return std::chrono::duration<double>(SteadyClock::now() - t0).count();
}

class Update {
 public:
  explicit Update(const dm::test::TempDir& dir) : path_(dir.file("TOPBOARD.DAT")) {}
  void operator()() { table_.RecordTopTenResult("caller", ++score_ % 5000, path_); }

 private:
  std::string path_;
  dm::TTopTenTable table_{};
  int32_t score_ = 0;
};

// Write a temporary file, fsync it, rename it over the data file, fsync the
// folder: the same durability the update gives.
class BareReplace {
 public:
  explicit BareReplace(const dm::test::TempDir& dir)
      : path_(dir.file("TOPBOARD.DAT")), temp_(dir.file("TOPBOARD.DAT.tmp")), folder_(dir.path().string()) {}
  void operator()() {
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes_.data(), bytes_.size()) != static_cast<ssize_t>(bytes_.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
      throw std::runtime_error("the bare replace failed in " + folder_);
    }
    const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(folderFd);
    ::close(folderFd);
  }

 private:
  std::string path_, temp_, folder_;
  std::array<uint8_t, dm::kTopTenFileSize> bytes_{};
};

// Messages a second through pitboss.dll's PLUGCOMMAND (the top-ten request).
double plugCommandRate(int messages) {
  void* module = ::dlopen(PITBOSS_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!module) throw std::runtime_error(::dlerror());
  const dm::PitbossEntryPoints entry = dm::PitbossEntryPoints::lookUp(module);
  dm::test::TestHostRuntime& runtime = dm::test::TestHostRuntime::current();
  runtime.reset();
  char buffer[DM_PLUGTYPE_BUFFER_SIZE];
  entry.PLUGTYPE(1, buffer);
  const dm::TPlugMessage request = dm::makePlugMessage(dm::smTopTen);
  auto t0 = SteadyClock::now();
  for (int i = 1; i <= messages; ++i) {
    entry.PLUGCOMMAND(1, request.data(), request.length);
    // The runtime records every call; forgetting them now and then keeps memory flat.
    if ((i & 1023) == 0) runtime.clearCalls();
  }
  const double rate = messages / secondsSince(t0);
  dm::test::TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  entry.PLUGDESTROY(1);
  std::filesystem::current_path(previous);
  runtime.reset();
  ::dlclose(module);
  return rate;
}

struct Spread {
  double median, low, high;
};

Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const int perRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
  try {
    dm::test::TempDir updateDir, bareDir;
    const std::map<std::string, std::function<void()>> kinds = {{"update", Update(updateDir)},
                                                                {"bare", BareReplace(bareDir)}};
    for (const auto& [name, run] : kinds) run();  // the files exist before the first timed run
    std::map<std::string, std::vector<double>> seconds;
    std::vector<double> ratios;
    std::vector<std::string> order = {"update", "bare"};
    std::mt19937 shuffle(2718);
    for (int r = 0; r < rounds; ++r) {
      std::map<std::string, double> round;
      for (int i = 0; i < perRound; ++i) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const auto& name : order) {
          auto t0 = SteadyClock::now();
          kinds.at(name)();
          round[name] += secondsSince(t0) / perRound;
        }
      }
      for (const auto& [name, s] : round) seconds[name].push_back(s);
      ratios.push_back(round["update"] / round["bare"]);
    }
    std::printf("%d rounds of %d operations, kinds in shuffled order\n", rounds, perRound);
    for (const auto& [name, v] : seconds) {
      const Spread s = spreadOf(v);
      std::printf("%-6s %.1f us an operation (%.1f-%.1f)\n", name.c_str(), s.median * 1e6, s.low * 1e6, s.high * 1e6);
    }
    std::printf("pitboss.dll PLUGCOMMAND (top-ten request): %.0f messages a second\n", plugCommandRate(200000));
    const Spread p = spreadOf(ratios);
    std::printf("ratio %.2fx (%.2f-%.2f) durable top-ten update / bare fsync+rename+folder fsync (target <= %.2fx)\n",
                p.median, p.low, p.high, kTarget);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_hostplug: %s\n", e.what());
    return 1;
  }
  return 0;
}
