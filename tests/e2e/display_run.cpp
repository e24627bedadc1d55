#include "tests/e2e/display_run.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dm::test {

namespace fs = std::filesystem;

std::map<std::string, ShownWindow> windowsIn(const std::string& out) {
  std::map<std::string, ShownWindow> found;
  for (const auto& line : linesOf(out)) {
    std::istringstream in(line);
    std::string word, role;
    ShownWindow w;
    if (in >> word >> role >> w.x11 >> w.width >> w.height && word == "window") found[role] = w;
  }
  return found;
}

fs::path artefactDir() {
  const char* dir = std::getenv("DM_ARTIFACTS");
  return dir && *dir ? fs::path(dir) : fs::current_path();
}

std::unique_ptr<ChildProcess> startOnDisplay(const std::vector<std::string>& args, const std::string& display,
                                             const fs::path& dir, const std::map<std::string, std::string>& extraEnv) {
  const std::string home = (dir / "home").string();
  // SDL's video start-up opens the session bus, and libdbus keeps one buffer
  // for the life of the process: not ours to free, so not a leak of ours.
  const fs::path suppressions = dir / "lsan.supp";
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  std::map<std::string, std::string> env = {{"DISPLAY", display},
                                            {"DM_UI_BACKEND", "sdl"},
                                            {"DM_SOUND_BACKEND", "recording"},
                                            {"HOME", home},
                                            {"XDG_CONFIG_HOME", home + "/config"},
                                            {"XDG_CACHE_HOME", home + "/cache"},
                                            {"XDG_DATA_HOME", home + "/data"},
                                            {"XDG_RUNTIME_DIR", ""},
                                            // A bus that is not there: with none named, SDL's D-Bus
                                            // library forks a launcher beside the terminal's start-up
                                            // threads, and in a sanitizer build that child can hang
                                            // before its exec while the terminal waits on its pipe.
                                            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-session-bus"},
                                            {"LSAN_OPTIONS", "suppressions=" + suppressions.string()}};
  for (const auto& [k, v] : extraEnv) env[k] = v;
  std::vector<std::string> argv{DM_TERMINAL_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(argv, env, dir / "terminal");
}

}  // namespace dm::test
