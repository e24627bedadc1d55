/*
 * Forks and executes the program at DM_HOST_PROGRAM, either to run one command to its end and
 * collect its output, or to keep a server in the background. The constructor learns the server's
 * port from a line the child writes to an inherited pipe, and the child's stderr goes to a log
 * file that log() and waitForLog() read afresh from disk. pid_ ties the rest together: stop(),
 * kill() and waitForDeath() set it to -1 once the child is reaped, so a later call, including the
 * destructor's, leaves that process number alone.
 */
#include "tests/host/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace dm::host::test {

namespace {

// The pointers lead into the strings of `args`, which must stay alive and unchanged until execv;
// the closing nullptr is how execv finds the end.
std::vector<char*> argvOf(std::vector<std::string>& args) {
  std::vector<char*> out;
  for (auto& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

int statusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

}  // namespace

ToolResult runHostTool(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> full{DM_HOST_PROGRAM};
  full.insert(full.end(), args.begin(), args.end());
  int out[2], in[2];
  // O_CLOEXEC drops the child's spare pipe ends at execv, while the dup2 copies on 0, 1 and 2 stay
  // open. A child still holding in[1] would never see the end of its own stdin.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    auto argv = argvOf(full);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(in[0]);
  ssize_t ignored = ::write(in[1], input.data(), input.size());
  (void)ignored;
  ::close(in[1]);
  ToolResult r;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  r.status = statusOf(raw);
  return r;
}

HostProcess::HostProcess(const std::vector<std::string>& args, const std::string& logPath, long descriptorLimit)
    : logPath_(logPath) {
  int ready[2];
  // No O_CLOEXEC here: the child must keep ready[1] across execv, since it gets that number after
  // --ready-fd.
  if (::pipe(ready) != 0) return;
  std::vector<std::string> full{DM_HOST_PROGRAM, "serve"};
  full.insert(full.end(), args.begin(), args.end());
  // One process unless a test asks for more: a worker per core in every test host would be costly.
  if (std::find(args.begin(), args.end(), "--workers") == args.end()) full.insert(full.end(), {"--workers", "1"});
  full.push_back("--ready-fd");
  full.push_back(std::to_string(ready[1]));
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(log, 2);
    if (descriptorLimit > 0) {
      // The soft limit starts at half, as a distribution's default sits below its hard one.
      rlimit limit{static_cast<rlim_t>(descriptorLimit / 2), static_cast<rlim_t>(descriptorLimit)};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    auto argv = argvOf(full);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ready[1]);
  // Reading stops at the newline, after 20 s without a byte, or at end of file when the child dies
  // early; the last needs the parent's write end closed first.
  std::string line;
  pollfd p{ready[0], POLLIN, 0};
  char c;
  while (::poll(&p, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  ::close(ready[0]);
  // A line ending in ":40123" gives port 40123; without a colon port_ stays 0 and listening() is
  // false.
  auto colon = line.rfind(':');
  if (colon != std::string::npos) port_ = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
}

HostProcess::~HostProcess() { stop(); }

int HostProcess::stop() {
  // Passing -1 to ::kill would signal every process this user may signal.
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int raw = 0;
  ::waitpid(pid_, &raw, 0);
  pid_ = -1;
  return statusOf(raw);
}

long HostProcess::rssKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

long HostProcess::cpuMillis() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold blanks or ')', so the fields are
  // counted from the last ')'.
  auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(all.substr(close + 2));
  std::string field;
  long ticks = 0;
  // After the name: state is field 3, utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  // At 100 ticks a second, 250 ticks make 2500 ms.
  return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

void HostProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int HostProcess::waitForDeath() {
  for (int i = 0; i < 1000 && pid_ > 0; ++i) {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

std::string HostProcess::log() const {
  std::ifstream in(logPath_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool HostProcess::waitForLog(const std::string& text, int times) const {
  for (int i = 0; i < 1000; ++i) {
    std::string all = log();
    int seen = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++seen;
    if (seen >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace dm::host::test
