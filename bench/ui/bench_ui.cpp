// The UI loop's costs on the headless backend (timer events and paint
// requests), then what the real programs take while nothing happens, over
// the same minute side by side: the terminal with its game window under Xvfb
// beside a bare SDL window, and the host with 100 logged-in callers, each in a
// game, beside the same host with none. CPU is the scheduler's own count
// (/proc/PID/task/*/schedstat) of each process and its children.
//
//   bench_ui [--idle-seconds N]   (default 60)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/load/process_stats.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"
#include "tests/e2e/loopback_world.h"
#include "tests/e2e/virtual_screen.h"
#include "tests/host/test_terminal.h"

namespace {

namespace fs = std::filesystem;
using namespace dm::ui;
using dm::test::ChildProcess;
using dm::test::LoopbackWorld;
using std::chrono::seconds;

constexpr int kDefaultIdleSeconds = 60;
constexpr int kIdleCallers = 100;
constexpr double kIdleTarget = 0.002;  // CPU seconds per second: 0.2 % of one core

// --- the loop on the headless backend ------------------------------------------------

// A form shaped like the game window: a band, labels and a few buttons.
class BenchForm : public Form {
 public:
  BenchForm() {
    setClientSize(492, 351);
    auto& band = add<Shape>();
    band.setBrushColor(dm::gfx::clBlack);
    band.setBounds(8, 208, 473, 129);
    for (int i = 0; i < 9; ++i) {
      auto& l = add<Label>();
      l.setCaption("Four of a Kind    50");
      l.setColor(dm::gfx::clBlack);
      l.setLeft(24 + (i / 5) * 152);
      l.setTop(216 + (i % 5) * 24);
    }
    credits = &add<Label>();
    credits->setAutoSize(false);
    credits->setBounds(213, 160, 84, 19);
    credits->setCaption("200");
    for (int i = 0; i < 3; ++i) add<Button>().setBounds(14 + i * 100, 155, 65, 33);
  }
  Label* credits;
};

void BM_TimerEvents(benchmark::State& state) {
  BenchForm form;
  form.show();
  Timer t;
  t.setInterval(1);
  long fired = 0;
  t.onTimer = [&](Timer&) { ++fired; };
  for (auto _ : state) headless::advance(100000);
  state.SetItemsProcessed(fired);
  state.counters["events"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimerEvents)->Unit(benchmark::kMillisecond);

// A timer that changes the credits label each tick: 10^5 ticks, each followed by
// the paint pass of the label's scheduled repaint.
void BM_TimerTicksWithScheduledPaints(benchmark::State& state) {
  BenchForm form;
  form.show();
  app().processPending();
  Timer t;
  t.setInterval(1);
  long n = 0;
  t.onTimer = [&](Timer&) { form.credits->setCaption(std::to_string(++n)); };
  for (auto _ : state) headless::advance(100000);
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_TimerTicksWithScheduledPaints)->Unit(benchmark::kMillisecond);

// 10^5 immediate repaints of the credits label (each presents before returning).
void BM_RepaintNow(benchmark::State& state) {
  BenchForm form;
  form.show();
  app().processPending();
  for (auto _ : state)
    for (int i = 0; i < 100000; ++i) form.credits->repaint();
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_RepaintNow)->Unit(benchmark::kMillisecond);

// --- the real programs, idle ---------------------------------------------------------

struct Idle {
  double terminal = -1, bareWindow = -1;  // CPU seconds per second
  double host = -1, quietHost = -1;
};

// The environment of a program on `display` with SDL for windows and sound.
std::map<std::string, std::string> onDisplay(std::map<std::string, std::string> env, const std::string& display) {
  env["DISPLAY"] = display;
  env["DM_UI_BACKEND"] = "";
  env["DM_SOUND_BACKEND"] = "";
  return env;
}

// `count` callers logged in as `user` with a game each; the first fills
// `cache`, the rest report it as current. Nothing when one fails.
std::vector<std::unique_ptr<dm::host::test::TestTerminal>> callersInGames(std::uint16_t port, int count,
                                                                          const std::string& user,
                                                                          const std::string& password,
                                                                          const std::string& cache) {
  std::vector<std::unique_ptr<dm::host::test::TestTerminal>> callers;
  for (int i = 0; i < count; ++i) {
    auto t = std::make_unique<dm::host::test::TestTerminal>(port);
    if (!t->up()) {
      std::fprintf(stderr, "bench_ui: caller %d could not connect\n", i);
      return {};
    }
    // A host that says "not now" (too many logins from one address) is waited for, as it asks.
    if (const auto login = t->loginAsTold(user, password); login.status != dm::net::LoginStatus::Accepted) {
      std::fprintf(stderr, "bench_ui: caller %d could not log in: %s\n", i, login.text.c_str());
      return {};
    }
    const auto game = t->startGame(cache);
    if (!game.started) {
      std::fprintf(stderr, "bench_ui: caller %d got no game: %s\n", i, game.failure.c_str());
      return {};
    }
    callers.push_back(std::move(t));
  }
  return callers;
}

std::optional<Idle> measureIdle(int idleSeconds) {
  LoopbackWorld world, quiet;
  const dm::test::GivenOrOwnScreen screen(world.root() / "xvfb");
  const std::string& display = screen.display();
  if (display.empty()) {
    std::fprintf(stderr, "bench_ui: no X server to run under (install xvfb or set DM_XVFB_DISPLAY)\n");
    return std::nullopt;
  }
  world.prepareHost();
  // The callers' account is hashed at the least cost: 100 logins, not 100 hashes' worth of waiting.
  world.writePasswordFile("idle");
  std::string err;
  if (world.run({DM_HOST_PROGRAM, "users", "add", "idle", "--data", world.dataDir(), "--password-file",
                 world.passwordFile("idle"), "--hash-cost", "minimal"},
                "host", nullptr, &err) != 0) {
    std::fprintf(stderr, "bench_ui: users add failed: %s\n", err.c_str());
    return std::nullopt;
  }
  world.startHost("127.0.0.1:0", {"--max-callers-per-address", std::to_string(kIdleCallers + 10)});
  quiet.prepareHost();
  quiet.startHost();

  const fs::path script = world.root() / "idle.script";
  std::ofstream(script) << "wait game\nadvance 1500\nsay idle\nadvance " << (idleSeconds + 30) * 1000 << "\nquit\n";
  ChildProcess terminal({DM_TERMINAL_PROGRAM, "connect", "127.0.0.1:" + std::to_string(world.port()), "--user", "alice",
                         "--password-file", world.passwordFile("alice"), "--script", script.string()},
                        onDisplay(world.environmentOf("alice"), display), world.root() / "terminal");
  ChildProcess bare({DM_BARE_SDL_WINDOW, "--stay", std::to_string(idleSeconds + 30)}, onDisplay({}, display),
                    world.root() / "bare");
  auto callers =
      callersInGames(world.port(), kIdleCallers, "idle", "idle-secret-1", (world.root() / "idle-cache").string());
  if (callers.empty()) return std::nullopt;
  if (!terminal.waitForLine("idle", std::chrono::seconds(60))) {
    std::fprintf(stderr, "bench_ui: the terminal's game window did not come up\n%s", terminal.err().c_str());
    return std::nullopt;
  }
  if (!bare.waitForLine("shown", std::chrono::seconds(30))) {
    std::fprintf(stderr, "bench_ui: the bare SDL window did not come up\n%s", bare.err().c_str());
    return std::nullopt;
  }
  const std::vector<pid_t> pids = {terminal.pid(), bare.pid(), world.hostPid(), quiet.hostPid()};
  std::vector<double> before;
  for (pid_t p : pids) before.push_back(dm::bench::costOf(p).cpuSeconds);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(seconds(idleSeconds));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::vector<double> rate;
  for (std::size_t i = 0; i < pids.size(); ++i)
    rate.push_back((dm::bench::costOf(pids[i]).cpuSeconds - before[i]) / wall);
  if (terminal.wait(std::chrono::milliseconds(0)) || bare.wait(std::chrono::milliseconds(0))) {
    std::fprintf(stderr, "bench_ui: a window ended before the minute was over\n");
    return std::nullopt;
  }
  return Idle{rate[0], rate[1], rate[2], rate[3]};
}

int idleSecondsFrom(int& argc, char** argv) {
  int seconds = kDefaultIdleSeconds;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--idle-seconds") != 0) continue;
    seconds = std::max(1, std::atoi(argv[i + 1]));
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    break;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int idleSeconds = idleSecondsFrom(argc, argv);
  headless::use();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto idle = measureIdle(idleSeconds);
  if (!idle) {
    std::printf("bench_ui: idle CPU not measured (see above)\n");
    return 1;
  }
  std::printf(
      "idle over %d s, %% of one core: terminal with its game window %.5f %%, bare SDL window %.5f %%; "
      "host with %d callers in games %.5f %%, the same host with none %.5f %%\n",
      idleSeconds, 100 * idle->terminal, 100 * idle->bareWindow, kIdleCallers, 100 * idle->host, 100 * idle->quietHost);
  std::printf(
      "ratio %.5f CPU s per s: the terminal idle with its game window over %d s (bare SDL window %.5f) "
      "(target <= %.3f)\n",
      idle->terminal, idleSeconds, idle->bareWindow, kIdleTarget);
  std::printf(
      "ratio %.5f CPU s per s: the host with %d idle callers in games over %d s (with none %.5f) "
      "(target <= %.3f)\n",
      idle->host, kIdleCallers, idleSeconds, idle->quietHost, kIdleTarget);
  return 0;
}
