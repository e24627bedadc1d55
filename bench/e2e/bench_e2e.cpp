// From starting a program to its first frame on an X screen (Xvfb, SDL):
// `drawmaster play` (its private host, cache warm) and `drawmaster connect` to
// the real host on loopback, each against a bare SDL program that opens one
// window and presents one frame, in the same rounds and in shuffled order.
// Every program says on stderr when its frame is on the screen
// (DM_REPORT_FIRST_FRAME=1, CLOCK_MONOTONIC); the start is taken here just
// before the program is forked. The terminal runs a script that waits for the
// game window and quits, so the game window's first frame is timed too. The
// X server is kept from resetting between the programs, as a desktop's is.
#include <time.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/loopback_world.h"
#include "tests/e2e/virtual_screen.h"

namespace {

namespace fs = std::filesystem;
using dm::test::LoopbackWorld;

constexpr int kDefaultRounds = 10;

long long monotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct FrameTimes {
  double first = 0;            // ms to the first window's first frame
  std::optional<double> game;  // ms to the second window's (the game window)
};

// The "dm::ui: first frame of "TITLE" (WxH) at N us" lines of a run.
std::optional<FrameTimes> firstFrames(const std::string& err, long long startMicros) {
  std::vector<double> ms;
  std::size_t at = 0;
  while ((at = err.find("first frame of", at)) != std::string::npos) {
    const std::size_t mark = err.find(" at ", at);
    const std::size_t end = err.find('\n', at);
    at = end;
    if (mark == std::string::npos || mark > end) continue;
    ms.push_back(static_cast<double>(std::atoll(err.c_str() + mark + 4) - startMicros) / 1000.0);
  }
  if (ms.empty()) return std::nullopt;
  return FrameTimes{ms[0], ms.size() > 1 ? std::optional<double>(ms[1]) : std::nullopt};
}

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::string who;  // whose folders (cache, data) it runs with
};

// One start of `p`: milliseconds from the fork to each window's first frame,
// or nothing (and why on stderr) when it failed.
std::optional<FrameTimes> timeOnce(LoopbackWorld& world, const Program& p, const std::string& display) {
  const std::map<std::string, std::string> env = {
      {"DISPLAY", display}, {"DM_UI_BACKEND", ""}, {"DM_SOUND_BACKEND", ""}, {"DM_REPORT_FIRST_FRAME", "1"}};
  std::string err;
  const long long start = monotonicMicros();
  const int status = world.run(p.argv, p.who, nullptr, &err, env);
  auto times = firstFrames(err, start);
  if (status != 0 || !times) {
    std::fprintf(stderr, "bench_e2e: %s ended with %d and %s\n%s", p.name.c_str(), status,
                 times ? "its frames" : "no frame reported", err.c_str());
    return std::nullopt;
  }
  return times;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string spread(const std::vector<double>& v, const char* unit) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  char text[96];
  std::snprintf(text, sizeof text, "%.2f%s (%.2f-%.2f over %zu rounds)", median(v), unit, *lo, *hi, v.size());
  return text;
}

// "ratio M WHAT, median of N rounds (LO-HI) (target <= T x)": the line ./run bench collects.
void printRatio(const std::vector<double>& perRound, const char* what, double target) {
  const auto [lo, hi] = std::minmax_element(perRound.begin(), perRound.end());
  std::printf("ratio %.2f %s, median of %zu rounds (%.2f-%.2f) (target <= %.1fx)\n", median(perRound), what,
              perRound.size(), *lo, *hi, target);
}

int roundsFrom(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--rounds") return std::max(1, std::atoi(argv[i + 1]));
  }
  return kDefaultRounds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = roundsFrom(argc, argv);
  LoopbackWorld world;
  const dm::test::GivenOrOwnScreen screen(world.root() / "xvfb");
  const std::string& display = screen.display();
  if (display.empty()) {
    std::printf("bench_e2e: no X server to run under (install xvfb or set DM_XVFB_DISPLAY)\n");
    return 1;
  }
  // A desktop's X server always has clients (a window manager, a panel). Alone
  // with one program at a time, Xvfb would reset itself each time one ends and
  // make the next wait some 40 ms for that; this connection, held through the
  // run, keeps it up for the yardstick and the programs alike.
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> desktop(xcb_connect(display.c_str(), nullptr),
                                                                               xcb_disconnect);
  if (xcb_connection_has_error(desktop.get())) {
    std::printf("bench_e2e: cannot connect to the X server %s\n", display.c_str());
    return 1;
  }
  world.prepareHost();
  world.startHost();
  const fs::path script = world.root() / "until-game-window.script";
  std::ofstream(script) << "wait game\nquit\n";

  const std::vector<Program> programs = {
      {"bare SDL window", {DM_BARE_SDL_WINDOW}, "bare"},
      {"drawmaster connect",
       {DM_TERMINAL_PROGRAM, "connect", "127.0.0.1:" + std::to_string(world.port()), "--user", "alice",
        "--password-file", world.passwordFile("alice"), "--script", script.string()},
       "alice"},
      {"drawmaster play",
       {DM_TERMINAL_PROGRAM, "play", "--script", script.string(), "--host-program", DM_HOST_PROGRAM},
       "player"},
  };
  // Warm: the client files cached, the programs and their libraries in memory.
  for (const Program& p : programs) {
    if (!timeOnce(world, p, display)) return 1;
  }

  std::vector<std::vector<double>> first(programs.size()), game(programs.size()), ratio(programs.size());
  std::vector<std::size_t> order(programs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 shuffle(20261225);
  for (int r = 0; r < rounds; ++r) {
    std::shuffle(order.begin(), order.end(), shuffle);
    std::vector<FrameTimes> got(programs.size());
    for (std::size_t i : order) {
      auto t = timeOnce(world, programs[i], display);
      if (!t) return 1;
      got[i] = *t;
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
      first[i].push_back(got[i].first);
      if (got[i].game) game[i].push_back(*got[i].game);
      ratio[i].push_back(got[i].first / got[0].first);
    }
  }

  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::printf("%-20s first frame %s", programs[i].name.c_str(), spread(first[i], " ms").c_str());
    if (!game[i].empty()) std::printf(", game window %s", spread(game[i], " ms").c_str());
    std::printf("\n");
  }
  printRatio(ratio[1], "drawmaster connect / bare SDL window, start to first frame", 1.2);
  printRatio(ratio[2], "drawmaster play (cache warm) / bare SDL window, start to first frame", 1.5);
  return 0;
}
