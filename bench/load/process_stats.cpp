#include "bench/load/process_stats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dm::bench {

namespace {

struct One {
  pid_t parent = 0;
  std::uint64_t rssKiB = 0;
  double cpuSeconds = 0;
  bool ok = false;
};

One readOne(const std::string& pidText) {
  One one;
  std::error_code ec;
  std::ifstream stat("/proc/" + pidText + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return one;
  // The command name may hold spaces; the fields after its ')' are plain.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string state;
  long long parent = 0;
  rest >> state >> parent;
  one.parent = static_cast<pid_t>(parent);
  // The scheduler's own count is in nanoseconds, where utime and stime come in
  // ticks of 10 ms: too coarse for an idle host.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + pidText + "/task", ec)) {
    std::ifstream sched(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (sched >> ns) one.cpuSeconds += static_cast<double>(ns) / 1e9;
  }
  std::ifstream status("/proc/" + pidText + "/status");
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) one.rssKiB = std::stoull(line.substr(6));
  }
  one.ok = true;
  return one;
}

}  // namespace

ProcessCost costOf(pid_t pid) {
  ProcessCost cost;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stol(name) != pid) {
      One probe = readOne(name);
      if (!probe.ok || probe.parent != pid) continue;
      cost.rssKiB += probe.rssKiB;
      cost.cpuSeconds += probe.cpuSeconds;
      continue;
    }
    One self = readOne(name);
    cost.rssKiB += self.rssKiB;
    cost.cpuSeconds += self.cpuSeconds;
  }
  return cost;
}

}  // namespace dm::bench
