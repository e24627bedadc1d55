/*
 * Runs a real host and its terminals as child processes, with all their files under one temporary
 * folder. Accounts are created first; the host is then started and reports its port through a
 * pipe, and that port becomes the address for terminals and part of their cache path. Programs are
 * either run to their end or handed back still running. What the host did is read from its files,
 * the error log and the top-ten table, which the waiting methods poll until a deadline. A shared
 * run counter keeps the output of successive runs apart.
 */
#include "tests/e2e/loopback_world.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace dm::test {

namespace fs = std::filesystem;

namespace {

// Reads until a line break, since a pipe may deliver the line in pieces. A timeout, a read error
// or a closed pipe gives 0, which startHost() treats as failure. The 20 seconds apply to each
// wait, not to the whole line.
std::uint16_t readReadyPort(int fd) {
  std::string line;
  while (line.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return 0;
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return 0;
    line.append(buf, static_cast<std::size_t>(n));
  }
  return static_cast<std::uint16_t>(std::atoi(line.c_str() + line.rfind(':') + 1));
}

}  // namespace

LoopbackWorld::LoopbackWorld() = default;

// The host is stopped here, before the members go, so its folder still exists while it shuts down.
LoopbackWorld::~LoopbackWorld() { stopHost(); }

std::map<std::string, std::string> LoopbackWorld::environmentOf(const std::string& who) const {
  const fs::path home = root() / who;
  return {{"HOME", home.string()},
          {"XDG_CONFIG_HOME", (home / "config").string()},
          {"XDG_CACHE_HOME", (home / "cache").string()},
          {"XDG_DATA_HOME", (home / "data").string()},
          {"XDG_RUNTIME_DIR", ""},
          {"DM_UI_BACKEND", "headless"},
          {"DM_SOUND_BACKEND", "recording"}};
}

// Depends on the current port: before startHost() or useHostPort() the name ends in _0, and a host
// on another port means another folder.
fs::path LoopbackWorld::cacheOf(const std::string& who) const {
  return root() / who / "cache" / "drawmaster" / ("127.0.0.1_" + std::to_string(port_));
}

std::string LoopbackWorld::passwordFile(const std::string& who) const {
  return (root() / (who + ".password")).string();
}

int LoopbackWorld::run(const std::vector<std::string>& argv, const std::string& who, std::string* out, std::string* err,
                       const std::map<std::string, std::string>& env) {
  auto merged = environmentOf(who);
  // Entries passed by the caller replace the world's own values of the same name.
  for (const auto& [k, v] : env) merged[k] = v;
  ChildProcess child(argv, merged, root() / ("run-" + std::to_string(++runs_)));
  auto status = child.wait(kTerminalPatience);
  if (out) *out = child.out();
  if (err) *err = child.err();
  return status.value_or(-1);
}

void LoopbackWorld::prepareHost() {
  std::string err;
  if (run({DM_HOST_PROGRAM, "init", "--data", dataDir()}, "host", nullptr, &err) != 0) {
    throw std::runtime_error("drawmaster-host init failed: " + err);
  }
  for (const char* who : {"alice", "bob", "carol"}) {
    // The file has to be there before `users add` reads the password from it.
    writePasswordFile(who);
    if (run({DM_HOST_PROGRAM, "users", "add", who, "--data", dataDir(), "--password-file", passwordFile(who)}, "host",
            nullptr, &err) != 0) {
      throw std::runtime_error("drawmaster-host users add failed: " + err);
    }
  }
}

void LoopbackWorld::writePasswordFile(const std::string& who) {
  std::ofstream(passwordFile(who)) << who << "-secret-1\n";
}

void LoopbackWorld::startHost(const std::string& listen, const std::vector<std::string>& extraArgs) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // One process, as in the host tests: a test that picks a port as free could
  // otherwise share it with another test's pool.
  std::vector<std::string> argv{DM_HOST_PROGRAM, "serve",     "--listen", listen,       "--data",
                                dataDir(),       "--workers", "1",        "--ready-fd", "3"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  host_ = std::make_unique<ChildProcess>(argv, environmentOf("host"), root() / "host", ready[1]);
  ::close(ready[1]);
  // The write end had to be closed on this side first: while it stayed open here, a host that died
  // early would not end the read, and the wait would run to its timeout.
  port_ = readReadyPort(ready[0]);
  ::close(ready[0]);
  if (port_ == 0) throw std::runtime_error("drawmaster-host did not start: " + host_->err());
}

void LoopbackWorld::stopHost() {
  if (!host_) return;
  host_->kill(SIGTERM);
  // A host that ignores SIGTERM for 10 seconds is killed, and the wait after it collects the
  // process.
  if (!host_->wait(std::chrono::seconds(10))) host_->kill(SIGKILL);
  host_->wait(std::chrono::seconds(10));
  host_.reset();
}

std::string LoopbackWorld::hostLog() const { return readText(root() / "host.err"); }

bool LoopbackWorld::waitForHostLine(const std::string& user, const std::string& text,
                                    std::chrono::milliseconds limit) const {
  // The space and the @ bound the name, so a search for bob matches neither "jimbob@" nor "bob2@".
  const std::string caller = " " + user + "@";
  auto holds = [&] {
    for (const auto& line : linesOf(hostLog())) {
      if (line.find(caller) != std::string::npos && line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The log is checked before the clock, so even a limit of zero gets one look.
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::unique_ptr<ChildProcess> LoopbackWorld::terminal(const std::string& who, const std::string& script,
                                                      const std::vector<std::string>& extraArgs) {
  // The counter is raised once and used again below, so a script and its output share a number,
  // such as alice-4.script and alice-4.
  const fs::path scriptFile = root() / (who + "-" + std::to_string(++runs_) + ".script");
  std::ofstream(scriptFile) << script;
  std::vector<std::string> argv = {DM_TERMINAL_PROGRAM,
                                   "connect",
                                   "127.0.0.1:" + std::to_string(port_),
                                   "--user",
                                   who,
                                   "--password-file",
                                   passwordFile(who),
                                   "--script",
                                   scriptFile.string()};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  return std::make_unique<ChildProcess>(argv, environmentOf(who), root() / (who + "-" + std::to_string(runs_)));
}

int LoopbackWorld::runTerminal(const std::string& who, const std::string& script,
                               const std::vector<std::string>& extraArgs, std::string* out, std::string* err) {
  auto t = terminal(who, script, extraArgs);
  auto status = t->wait(kTerminalPatience);
  if (out) *out = t->out();
  if (err) *err = t->err();
  return status.value_or(-1);
}

TTopTenTable LoopbackWorld::topTen() const {
  TTopTenTable table;
  table.ClearTopTen();
  table.LoadTopTen((fs::path(dataDir()) / "TOPBOARD.DAT").string());
  return table;
}

bool LoopbackWorld::waitForTopTenEntry(const std::string& handle, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Tests whether there is a score, not its value, so an entry with 0 points counts as found. The
  // file is loaded afresh each time round.
  while (!scoreOf(topTen(), handle)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int printedCredits(const std::string& out) {
  auto lines = linesStartingWith(out, "credits ");
  // The last such line wins, and 8 is the length of "credits ", so "credits 95" gives 95.
  return lines.empty() ? -1 : std::atoi(lines.back().c_str() + 8);
}

std::optional<std::int32_t> scoreOf(const TTopTenTable& table, const std::string& handle) {
  for (const auto& e : table.entries) {
    if (!e.isFree() && e.Handle() == handle) return e.Score();
  }
  return std::nullopt;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : linesOf(text)) {
    // Only position 0 is tried, so the prefix further along a line does not count.
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

}  // namespace dm::test
