// The UI loop's costs: timer events and paint requests dispatched through the
// headless loop, and the CPU an idle SDL window takes (measured in a child process
// under Xvfb, since a process has one backend).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/ui/headless/headless.h"
#include "platform/ui/ui.h"

namespace {

using namespace dm::ui;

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

// --- idle CPU of an SDL window ----------------------------------------------------

struct Idle {
  double quiet = -1;    // % of one core with nothing to do
  double ticking = -1;  // with a 1000 ms timer repainting a label
  std::string note;
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// In the child: shows the window and lets it settle; then sleeps in the loop for 5 s
// twice: with nothing to do (one timer wakes it at the end), and with the game's
// one-second timer repainting a label. Writes both percentages to `fd`.
[[noreturn]] void idleChild(int fd, const char* display) {
  setenv("DISPLAY", display, 1);
  if (!selectBackend(BackendKind::Sdl) || app().backendKind() != BackendKind::Sdl) _exit(3);
  BenchForm form;
  form.show();
  auto pumpFor = [](std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    Timer wake;
    wake.setInterval(span.count());
    app().pumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
  };
  auto measure = [&] {
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    pumpFor(std::chrono::seconds(5));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return 100.0 * (cpuSeconds() - cpu0) / wall;
  };
  pumpFor(std::chrono::milliseconds(1500));
  double percent[2];
  percent[0] = measure();
  Timer timer;
  int ticks = 0;
  timer.onTimer = [&](Timer&) { form.credits->setCaption(std::to_string(++ticks)); };
  percent[1] = measure();
  if (write(fd, percent, sizeof percent) != sizeof percent) _exit(4);
  _exit(0);
}

pid_t startXvfb(std::string& display) {
  for (int n = 150; n < 170; ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (access(lock.c_str(), F_OK) == 0) continue;
    display = ":" + std::to_string(n);
    const pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 50; ++i) {
      if (access(sock.c_str(), F_OK) == 0) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return -1;
}

Idle measureIdle() {
  Idle r;
  std::string display;
  pid_t xvfb = -1;
  if (const char* d = std::getenv("DM_XVFB_DISPLAY"); d && *d) {
    display = d;
  } else {
    xvfb = startXvfb(display);
    if (xvfb < 0) {
      r.note = "no Xvfb to run under (install xvfb or set DM_XVFB_DISPLAY)";
      return r;
    }
  }
  int fds[2];
  if (pipe(fds) != 0) return r;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    idleChild(fds[1], display.c_str());
  }
  close(fds[1]);
  double percent[2] = {-1, -1};
  const bool got = read(fds[0], percent, sizeof percent) == sizeof percent;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  if (got) {
    r.quiet = percent[0];
    r.ticking = percent[1];
  } else {
    r.note = "the SDL child could not open " + display;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything makes threads or windows in this process.
  const Idle idle = measureIdle();
  headless::use();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (idle.quiet >= 0) {
    std::printf("idle SDL window, 5 s under Xvfb: %.3f %% of one core (target < 0.2 %%)\n", idle.quiet);
    std::printf("SDL window with a 1000 ms timer repainting a label, 5 s: %.3f %% of one core\n", idle.ticking);
  } else
    std::printf("idle SDL window: not measured: %s\n", idle.note.c_str());
  return 0;
}
