// A host and its callers on loopback, each in folders of its own: the real
// drawmaster-host with a fresh data folder and accounts, and drawmaster
// terminals on the headless backend driven by scripts.
#ifndef DM_TESTS_E2E_LOOPBACK_WORLD_H
#define DM_TESTS_E2E_LOOPBACK_WORLD_H

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/top_ten_table.h"
#include "tests/common/temp_dir.h"
#include "tests/e2e/child_process.h"

namespace dm::test {

inline constexpr auto kTerminalPatience = std::chrono::seconds(60);

// One full game: deal, hold the first card, draw, let any win count up, Top
// Ten and its dialog, then Exit confirmed with OK.
inline constexpr const char* kFullGameScript = R"(
wait game
click DealOrDraw
click CardDeck1
click DealOrDraw
advance 3000
click ColorButton1
wait dialog
print dialog
click-dialog-ok
print credits
confirm ok
click btnQuit
wait gameover
)";

class LoopbackWorld {
 public:
  LoopbackWorld();
  ~LoopbackWorld();

  const std::filesystem::path& root() const { return dir_.path(); }
  std::string dataDir() const { return (root() / "host-data").string(); }
  std::uint16_t port() const { return port_; }

  // `init` and the accounts alice, bob and carol (password "<name>-secret-1").
  void prepareHost();
  // Serves on `listen` ("127.0.0.1:0": a free port); waits until it listens.
  void startHost(const std::string& listen = "127.0.0.1:0", const std::vector<std::string>& extraArgs = {});
  void stopHost();
  // The serving host's process id, or -1 when none runs.
  pid_t hostPid() const { return host_ ? host_->pid() : -1; }
  std::string hostLog() const;
  // Waits until a line of the host's log about `user`'s link holds `text`
  // (true) or time runs out.
  bool waitForHostLine(const std::string& user, const std::string& text, std::chrono::milliseconds limit) const;
  // Points the terminals at another host (a fake one) on loopback.
  void useHostPort(std::uint16_t port) { port_ = port; }
  // "<who>-secret-1" in the file that --password-file names for `who`.
  void writePasswordFile(const std::string& who);

  // A terminal for `who` with its own XDG folders, running `script` with
  // `drawmaster connect 127.0.0.1:PORT --user who --password-file ...`.
  std::unique_ptr<ChildProcess> terminal(const std::string& who, const std::string& script,
                                         const std::vector<std::string>& extraArgs = {});
  // The same, run to its end; the exit status (or -1 when it did not end in time).
  int runTerminal(const std::string& who, const std::string& script, const std::vector<std::string>& extraArgs = {},
                  std::string* out = nullptr, std::string* err = nullptr);
  // Any program run with the world's environment for `who`; waits for it.
  int run(const std::vector<std::string>& argv, const std::string& who, std::string* out = nullptr,
          std::string* err = nullptr, const std::map<std::string, std::string>& env = {});

  std::map<std::string, std::string> environmentOf(const std::string& who) const;
  std::filesystem::path cacheOf(const std::string& who) const;
  std::string passwordFile(const std::string& who) const;

  // The host's top-ten table as the file holds it now.
  TTopTenTable topTen() const;
  // Waits until the table holds `handle` (true) or time runs out.
  bool waitForTopTenEntry(const std::string& handle, std::chrono::milliseconds limit) const;

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> host_;
  std::uint16_t port_ = 0;
  int runs_ = 0;
};

// The credits a script printed ("credits N"), or -1.
int printedCredits(const std::string& out);
// The score recorded for `handle`, or nothing.
std::optional<std::int32_t> scoreOf(const TTopTenTable& table, const std::string& handle);
// Lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace dm::test

#endif
