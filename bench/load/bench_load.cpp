// bench_load: the host under many callers on loopback, beside a bare epoll echo
// server driven the same way in the same run. Every caller logs in with a
// password (accounts made at the minimal argon2id cost, so 10,000 logins are
// quick; the cost of a real one is the hash pool's business) and has a game
// instance. Prints, for a ramp of callers: login time, memory per caller, idle
// CPU, round trips at set rates, a mass drop watched by callers that stay, and
// the message rate as --workers grows, and the login times of callers that log
// in with keys and with passwords at the minimal and at the interactive argon2id
// cost (--key-logins: those alone).
//
//   bench_load [--callers N] [--quick] [--key-logins] [--only mass-drop]
#include <sodium.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/load/echo_server.h"
#include "bench/load/load_client.h"
#include "bench/load/process_stats.h"
#include "tests/host/host_process.h"
#include "tests/host/test_terminal.h"

namespace fs = std::filesystem;
using namespace dm::bench;
using dm::host::test::HostProcess;
using dm::host::test::runHostTool;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr char kPassword[] = "load test password";
constexpr std::size_t kAccounts = 50;
// Accounts at the interactive argon2id cost, for the password side of --key-logins.
constexpr std::size_t kSlowAccounts = 32;
constexpr std::size_t kSourceAddresses = 250;
constexpr std::size_t kStayers = 100;  // callers that stay through the mass drop

struct Step {
  std::size_t callers = 0;
  double loginSeconds = 0;  // negative when some did not come up
  double kibPerCaller = 0;
  double idleCpu = 0;
  double rate = 0;  // messages a second per caller of the RTT run, 0: none
  Percentiles rtt;
};

struct Run {
  std::size_t maxCallers = 10000;
  bool quick = false;
  bool keyLogins = false;
  bool dropOnly = false;  // straight to the top of the ramp, then the mass drop alone
  fs::path root;
  std::vector<std::string> users;
  dm::net::CacheReport report;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  Step echoAtMost;  // the echo server at the top of the ramp
};

void raiseDescriptorLimit() {
  rlimit r{};
  ::getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &r);
}

bool addAccounts(const Run& run, const char* prefix, std::size_t count, const char* cost,
                 std::vector<std::string>& out) {
  const std::string data = (run.root / "data").string();
  const std::string pw = (run.root / "pw").string();
  for (std::size_t k = 0; k < count; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03zu", prefix, k);
    auto r = runHostTool({"users", "add", name, "--data", data, "--password-file", pw, "--hash-cost", cost});
    if (r.status != 0) {
      std::fprintf(stderr, "bench_load: users add failed: %s\n", r.out.c_str());
      return false;
    }
    out.push_back(name);
  }
  return true;
}

bool prepare(Run& run) {
  run.root = fs::temp_directory_path() / ("dm-load-" + std::to_string(::getpid()));
  fs::create_directories(run.root / "config");
  ::setenv("XDG_CONFIG_HOME", (run.root / "config").c_str(), 1);
  std::string data = (run.root / "data").string();
  auto init = runHostTool({"init", "--data", data, "--bundle", DM_BUNDLE_DIR});
  if (init.status != 0) {
    std::fprintf(stderr, "bench_load: init failed: %s\n", init.out.c_str());
    return false;
  }
  std::ofstream(run.root / "pw") << kPassword << "\n";
  return addAccounts(run, "load", kAccounts, "minimal", run.users);
}

std::unique_ptr<HostProcess> startHost(const Run& run, unsigned workers) {
  auto host = std::make_unique<HostProcess>(
      std::vector<std::string>{"--listen", "127.0.0.1:0", "--data", (run.root / "data").string(), "--modules",
                               DM_MODULES_DIR, "--workers", std::to_string(workers), "--max-callers-per-address",
                               "100000", "--max-callers-logging-in", "100000"},
      (run.root / "host.log").string());
  if (!host->listening()) {
    std::fprintf(stderr, "bench_load: the host did not start; its log is in %s\n", (run.root / "host.log").c_str());
    return nullptr;
  }
  return host;
}

// One real terminal start fills a cache, whose report every load caller then sends.
bool fillCache(Run& run, std::uint16_t port) {
  dm::host::test::TestTerminal t(port);
  if (!t.up() || t.login(run.users[0], kPassword).status != dm::net::LoginStatus::Accepted) return false;
  std::string cache = (run.root / "cache").string();
  if (!t.startGame(cache).started) return false;
  run.report = dm::host::test::TestTerminal::cacheReport(cache);
  return true;
}

LoadPlan planFor(const Run& run, Target target, std::uint16_t port) {
  LoadPlan p;
  p.target = target;
  p.port = port;
  p.users = run.users;
  p.password = kPassword;
  p.cacheReport = run.report;
  p.shards = 1 + std::min(4u, std::max(1u, run.cores / 4));
  return p;
}

double ratio(double a, double b) { return b > 0 ? a / b : 0; }

void printRtt(const char* what, const Percentiles& host, const Percentiles& echo, const char* target) {
  std::printf(
      "%-34s host p50 %7.0f  p99 %7.0f  p99.9 %7.0f us (%zu)  | echo p50 %6.0f  p99 %6.0f  p99.9 %6.0f us"
      "  | p99 ratio %.2f (target %s)\n",
      what, host.p50us, host.p99us, host.p999us, host.samples, echo.p50us, echo.p99us, echo.p999us,
      ratio(host.p99us, echo.p99us), target);
}

double idleCpuPercent(pid_t pid, milliseconds over) {
  ProcessCost before = costOf(pid);
  std::this_thread::sleep_for(over);
  ProcessCost after = costOf(pid);
  return 100.0 * (after.cpuSeconds - before.cpuSeconds) / std::chrono::duration<double>(over).count();
}

// Brings one server through the steps of the ramp; the echo server's and the
// host's runs come one after the other, as both together would need more
// descriptors than one process may have.
std::vector<Step> rampUp(const Run& run, LoadClient& load, pid_t pid) {
  std::vector<std::size_t> counts = {100, 1000, run.maxCallers};
  if (run.quick) counts = {100, std::min<std::size_t>(1000, run.maxCallers)};
  if (run.dropOnly) counts = {run.maxCallers};
  milliseconds window = run.quick ? milliseconds(2000) : milliseconds(10000);
  ProcessCost base = costOf(pid);
  std::vector<Step> steps;
  for (std::size_t count : counts) {
    Step step;
    step.callers = count;
    step.loginSeconds = load.addCallers(count - load.ready(), 256, seconds(300));
    std::this_thread::sleep_for(milliseconds(500));
    ProcessCost now = costOf(pid);
    step.kibPerCaller =
        static_cast<double>(now.rssKiB - std::min(now.rssKiB, base.rssKiB)) / static_cast<double>(count);
    steps.push_back(step);
    if (run.dropOnly) continue;
    step.idleCpu = idleCpuPercent(pid, milliseconds(run.quick ? 1000 : 5000));
    if (count == 1000) step.rate = 10;
    if (count >= 10000) step.rate = 4;
    if (step.rate > 0) step.rtt = load.drive(step.rate, window);
    steps.back() = step;
  }
  return steps;
}

struct Drop {
  std::size_t dropped = 0;
  Percentiles stayers;
  double busyMs = -1;
  double cpuSeconds = 0;
};

// Every caller but the first 100 drops at once while those 100 keep sending
// (the rest send nothing before they drop); the waits of those 100, and how
// long the server stays busy with the drop.
Drop massDrop(const Run& run, LoadClient& load, pid_t pid) {
  Drop d;
  d.dropped = load.ready() - kStayers;
  // A server that fell behind in the run before first catches up.
  std::this_thread::sleep_for(seconds(2));
  std::atomic<double> busyMs{-1};
  std::thread dropper([&] {
    std::this_thread::sleep_for(milliseconds(300));
    auto dropped = std::chrono::steady_clock::now();
    load.dropAllBut(kStayers);
    // Busy until a tenth of a second in which it used less than a fifth of a core.
    double last = costOf(pid).cpuSeconds;
    for (int n = 0; n < 300; ++n) {
      std::this_thread::sleep_for(milliseconds(100));
      double now = costOf(pid).cpuSeconds;
      if (now - last < 0.02) break;
      last = now;
    }
    busyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dropped).count();
  });
  ProcessCost before = costOf(pid);
  d.stayers = load.drive(20, milliseconds(run.quick ? 2000 : 5000), nullptr, kStayers);
  dropper.join();
  d.busyMs = busyMs.load();
  d.cpuSeconds = costOf(pid).cpuSeconds - before.cpuSeconds;
  return d;
}

void printDrop(const char* who, const Drop& d) {
  std::printf(
      "  %-11s the 100 that stay: p50 %6.0f us, p99 %7.0f us, longest wait %6.1f ms;"
      " busy about %.0f ms, CPU %.2f s | ratio %.2f of the 250 ms allowed (target <= 1)\n",
      who, d.stayers.p50us, d.stayers.p99us, d.stayers.maxUs / 1000.0, d.busyMs, d.cpuSeconds,
      d.stayers.maxUs / 1000.0 / 250.0);
}

void ramp(Run& run, HostProcess& host, EchoServer& echo) {
  std::printf("\n== ramp: the echo server first, then one host process (--workers 1)\n");
  std::vector<Step> echoSteps;
  Drop echoDrop;
  {
    LoadClient echoLoad(planFor(run, Target::Echo, echo.port));
    echoSteps = rampUp(run, echoLoad, echo.pid);
    echoDrop = massDrop(run, echoLoad, echo.pid);
  }
  LoadClient hostLoad(planFor(run, Target::Host, host.port()));
  std::vector<Step> hostSteps = rampUp(run, hostLoad, host.pid());
  for (std::size_t k = 0; k < hostSteps.size(); ++k) {
    const Step& h = hostSteps[k];
    const Step& e = echoSteps[k];
    double more = static_cast<double>(h.callers - (k ? hostSteps[k - 1].callers : 0));
    const double perSecond = more / std::abs(h.loginSeconds);
    std::printf(
        "%6zu callers: %.0f more logged in with a game in %.2f s (%.0f/s)%s | ratio %.2f of the 10 s "
        "allowed for 10,000 at that pace (target <= 1)\n",
        h.callers, more, std::abs(h.loginSeconds), perSecond, h.loginSeconds < 0 ? "  SOME FAILED" : "",
        10000.0 / perSecond / 10.0);
    std::printf("        RSS per caller: host %.2f KiB, echo %.2f KiB | ratio %.2f of 16 KiB (target <= 1)\n",
                h.kibPerCaller, e.kibPerCaller, h.kibPerCaller / 16.0);
    if (!run.dropOnly) {
      std::printf("        idle CPU: host %.4f %%, echo %.4f %% of a core | ratio %.3f of 0.2 %% (target <= 1)\n",
                  h.idleCpu, e.idleCpu, h.idleCpu / 0.2);
    }
    if (h.rate > 0) {
      char what[64];
      std::snprintf(what, sizeof what, "        RTT %zu x %.0f msg/s:", h.callers, h.rate);
      printRtt(what, h.rtt, e.rtt, "<= 2x echo");
    }
  }
  if (!echoSteps.empty()) run.echoAtMost = echoSteps.back();
  Drop hostDrop = massDrop(run, hostLoad, host.pid());
  std::printf("\n== mass drop: %zu callers drop at once, 100 stay and send 20 msg/s each\n", hostDrop.dropped);
  printDrop("host:", hostDrop);
  printDrop("echo:", echoDrop);
}

// The heaviest set rate of the ramp again, on one worker per core.
void busiestOnEveryCore(Run& run) {
  if (run.quick || run.echoAtMost.rate <= 0) return;
  auto host = startHost(run, run.cores);
  if (!host) return;
  LoadClient load(planFor(run, Target::Host, host->port()));
  double up = load.addCallers(run.echoAtMost.callers, 256, seconds(300));
  Percentiles p = load.drive(run.echoAtMost.rate, milliseconds(10000));
  char what[80];
  std::snprintf(what, sizeof what, "\n== %zu x %.0f msg/s on --workers %u:", run.echoAtMost.callers,
                run.echoAtMost.rate, run.cores);
  std::printf("%s logged in in %.2f s\n", what, std::abs(up));
  printRtt("", p, run.echoAtMost.rtt, "<= 2x echo");
}

struct ClosedLoop {
  double perSecond = 0;
  Percentiles rtt;
};

// Every caller sends its next message as soon as the answer to the last is in.
ClosedLoop closedLoop(const Run& run, Target target, std::uint16_t port) {
  LoadClient load(planFor(run, target, port));
  std::size_t callers = run.quick ? 200 : 2000;
  if (load.addCallers(callers, 256, seconds(120)) < 0) std::printf("  (some callers failed to come up)\n");
  std::uint64_t answered = 0;
  milliseconds window = run.quick ? milliseconds(2000) : milliseconds(5000);
  ClosedLoop c;
  c.rtt = load.drive(0, window, &answered);
  c.perSecond = static_cast<double>(answered) / std::chrono::duration<double>(window).count();
  return c;
}

// The most the host answers as --workers grows, against the one-threaded echo
// server under the same callers; the last line is the pool's gain over one worker.
void workersScaling(Run& run, const EchoServer& echo) {
  std::printf("\n== --workers scaling: 2,000 callers, each sending its next message when the answer is in\n");
  const ClosedLoop bare = closedLoop(run, Target::Echo, echo.port);
  std::printf("  echo server:  %8.0f msg/s answered, p50 %6.0f us, p99 %7.0f us (one thread)\n", bare.perSecond,
              bare.rtt.p50us, bare.rtt.p99us);
  std::vector<unsigned> counts;
  for (unsigned w = 1; w < run.cores; w *= 2) counts.push_back(w);
  counts.push_back(run.cores);
  if (run.quick) counts = {1, std::min(2u, run.cores)};
  double one = 0, most = 0;
  for (unsigned w : counts) {
    auto host = startHost(run, w);
    if (!host) return;
    const ClosedLoop c = closedLoop(run, Target::Host, host->port());
    if (w == 1) one = c.perSecond;
    most = c.perSecond;
    std::printf("  --workers %2u: %8.0f msg/s answered, p50 %6.0f us, p99 %7.0f us, %.2fx the echo server\n", w,
                c.perSecond, c.rtt.p50us, c.rtt.p99us, ratio(c.perSecond, bare.perSecond));
  }
  std::printf("ratio %.2f: msg/s on --workers %u over --workers 1 (target >= 2)\n", ratio(most, one), counts.back());
}

// A key of its own for each of `users`, registered after a password login as a terminal does.
std::vector<LoadKey> registerKeys(const std::vector<std::string>& users, std::uint16_t port) {
  std::vector<LoadKey> keys;
  for (const auto& user : users) {
    LoadKey k;
    crypto_sign_keypair(k.publicKey.data(), k.secret.data());
    dm::host::test::TestTerminal t(port, dm::net::TransportChoice::Auto, dm::net::kKeyLoginVersion);
    if (!t.up() || t.loginAsTold(user, kPassword).status != dm::net::LoginStatus::Accepted) return {};
    t.send(dm::net::KeyRegister{k.publicKey});
    auto answer = t.next();
    if (!answer || !std::holds_alternative<dm::net::KeyRegisterResult>(*answer) ||
        std::get<dm::net::KeyRegisterResult>(*answer).outcome != dm::net::KeyRegistration::Added) {
      return {};
    }
    keys.push_back(k);
  }
  return keys;
}

// Logs `count` callers in (each with a game, unless the plan says login only)
// on a fresh host process and lets them go.
void timeLogins(const Run& run, const char* what, std::size_t count, LoadPlan plan) {
  auto host = startHost(run, 1);
  if (!host) return;
  plan.port = host->port();
  for (std::size_t k = 0; k < kSourceAddresses; ++k) plan.sources.push_back("127.0.1." + std::to_string(1 + k));
  // The host's decoy hash is made beside its start: not counted.
  std::this_thread::sleep_for(milliseconds(500));
  const ProcessCost before = costOf(host->pid());
  LoadClient load(plan);
  double took = load.addCallers(count, 256, seconds(600));
  const double ready = static_cast<double>(load.ready());
  const double rate = ready / std::abs(took);
  const double cpuUs = 1e6 * (costOf(host->pid()).cpuSeconds - before.cpuSeconds) / std::max(1.0, ready);
  std::printf("  %-40s %6zu in %7.2f s: %7.0f/s, host CPU %7.0f us each; 10,000 in %6.1f s (target 10 s)%s\n", what,
              count, std::abs(took), rate, cpuUs, 10000.0 / rate, took < 0 ? "  SOME FAILED" : "");
}

void loginComparison(Run& run) {
  const std::size_t callers = run.quick ? 1000 : run.maxCallers;
  std::printf(
      "\n== logins: callers with a game from %zu loopback addresses, one host process (--workers 1, %u "
      "password-check threads)\n",
      kSourceAddresses, run.cores);
  std::vector<LoadKey> keys;
  std::vector<std::string> slow;
  {
    auto host = startHost(run, 1);
    if (!host) return;
    keys = registerKeys(run.users, host->port());
  }
  if (keys.empty() || !addAccounts(run, "slow", kSlowAccounts, "interactive", slow)) {
    std::fprintf(stderr, "bench_load: the accounts for the login comparison could not be made\n");
    return;
  }
  for (bool loginOnly : {false, true}) {
    std::printf(loginOnly ? "  login alone:\n" : "  login and the start of a game:\n");
    LoadPlan withKeys = planFor(run, Target::Host, 0);
    withKeys.keys = keys;
    withKeys.loginOnly = loginOnly;
    timeLogins(run, "  key logins:", callers, withKeys);
    LoadPlan minimal = planFor(run, Target::Host, 0);
    minimal.loginOnly = loginOnly;
    timeLogins(run, "  passwords, minimal argon2id cost:", callers, minimal);
    LoadPlan interactive = minimal;
    interactive.users = slow;
    timeLogins(run, "  passwords, interactive argon2id cost:", run.quick ? 100 : 1000, interactive);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Run run;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      run.quick = true;
    } else if (a == "--key-logins") {
      run.keyLogins = true;
    } else if (a == "--only" && i + 1 < argc && std::string(argv[i + 1]) == "mass-drop") {
      run.dropOnly = true;
      ++i;
    } else if (a == "--callers" && i + 1 < argc) {
      run.maxCallers = std::max<std::size_t>(200, std::stoul(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_load [--callers N] [--quick] [--key-logins] [--only mass-drop]\n");
      return 2;
    }
  }
  raiseDescriptorLimit();
  EchoServer echo = startEchoServer();
  if (echo.pid <= 0) {
    std::fprintf(stderr, "bench_load: the echo server did not start\n");
    return 1;
  }
  int status = 1;
  if (prepare(run)) {
    auto host = startHost(run, 1);
    if (host && fillCache(run, host->port())) {
      std::printf("bench_load: %u cores; callers log in with passwords hashed at the minimal argon2id cost\n",
                  run.cores);
      if (run.keyLogins) {
        host.reset();
        loginComparison(run);
      } else {
        ramp(run, *host, echo);
        host.reset();
        if (!run.dropOnly) {
          busiestOnEveryCore(run);
          workersScaling(run, echo);
          loginComparison(run);
        }
      }
      status = 0;
    } else {
      std::fprintf(stderr, "bench_load: the first game did not start on the host\n");
    }
  }
  stopEchoServer(echo);
  std::error_code ec;
  fs::remove_all(run.root, ec);
  return status;
}
