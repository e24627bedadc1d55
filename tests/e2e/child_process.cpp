/*
 * Starts a program for a test and follows it through files and signals. The constructor builds the
 * argument and environment arrays, forks, and redirects the child's standard streams before the
 * exec. Output goes straight to two files, so the child can't block on a full pipe, and the
 * readers load them afresh on each call. The exit status is stored by wait; kill, stuckReport and
 * the destructor check it to leave a reaped process alone.
 */
#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace dm::test {

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final piece without a newline counts as a line, so "a\nb" and "a\nb\n" both give two.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const std::filesystem::path& outputPrefix, int readyFd)
    : outPath_(outputPrefix.string() + ".out"), errPath_(outputPrefix.string() + ".err") {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string kv(*e);
    auto eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v.empty()) {
      merged.erase(k);
    } else {
      merged[k] = v;
    }
  }
  // Both text vectors are complete before pointers into them are taken, since growth could move
  // the strings. They must live until the exec, and execve needs each array to end in a null
  // pointer.
  std::vector<std::string> envText;
  for (const auto& [k, v] : merged) envText.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (auto& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);

  int in[2];
  // Close-on-exec keeps the spare descriptors out of the new program; holding the pipe's write end
  // itself, it would never see end of input. If the pipe fails, pid_ stays -1 and no process is
  // acted on.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the prctl call would trigger no signal, so a changed parent id is
    // checked for too.
    if (::getppid() != parent) ::_exit(126);
    ::dup2(in[0], 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // dup2 clears close-on-exec on its copy but does nothing when source and target are both 3, so
    // there the flag is cleared by hand.
    if (readyFd == 3) {
      ::fcntl(3, F_SETFD, 0);
    } else if (readyFd >= 0) {
      ::dup2(readyFd, 3);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out);
  ::close(err);
  stdin_ = in[1];
}

ChildProcess::~ChildProcess() {
  if (stdin_ >= 0) ::close(stdin_);
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    wait(std::chrono::seconds(10));
  }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
  // The system may reuse a reaped id, so the stored status answers later calls. An id of -1 must
  // not reach waitpid, where it means any child.
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    // Checked after the poll, so a limit of zero still looks once, as waitForLine needs.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ChildProcess::kill(int signal) {
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

void ChildProcess::tell(const std::string& line) {
  std::string text = line + "\n";
  if (stdin_ >= 0) (void)!::write(stdin_, text.data(), text.size());
}

std::string ChildProcess::out() const { return readText(outPath_); }
std::string ChildProcess::err() const { return readText(errPath_); }

bool ChildProcess::waitForLine(const std::string& wanted, std::chrono::milliseconds limit, bool prefix) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    for (const auto& line : linesOf(out())) {
      if (line == wanted || (prefix && line.rfind(wanted, 0) == 0)) return true;
    }
    if (wait(std::chrono::milliseconds(0)) || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {

std::string firstLine(const std::filesystem::path& file) {
  auto lines = linesOf(readText(file));
  return lines.empty() ? std::string() : lines.front();
}

// The process and its descendants, parents first.
std::vector<pid_t> familyOf(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // stat: "PID (COMM) STATE PPID ..."; COMM may hold blanks and brackets.
    const std::string stat = firstLine(entry.path() / "stat");
    // The last bracket ends the name: "7 (a) b) S 5" leaves "S 5", so the parent is 5.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent) children.emplace(parent, std::stoi(name));
  }
  std::vector<pid_t> family{root};
  // Goes breadth first over a list that grows during the loop. The index stays valid when
  // push_back reallocates, which an iterator would not.
  for (std::size_t i = 0; i < family.size(); ++i) {
    auto [from, to] = children.equal_range(family[i]);
    for (auto it = from; it != to; ++it) family.push_back(it->second);
  }
  return family;
}

std::string threadsOf(pid_t pid) {
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  std::string cmdline = readText(proc / "cmdline");
  for (char& c : cmdline) c = c == '\0' ? ' ' : c;
  std::string text = "process " + std::to_string(pid) + ": " + cmdline + "\n";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(proc / "task", ec)) {
    text += "  thread " + task.path().filename().string() + " " + firstLine(task.path() / "comm") + " waits in " +
            firstLine(task.path() / "wchan") + "\n";
  }
  return text;
}

}  // namespace

std::string ChildProcess::stuckReport() const {
  std::string text = "\n--- output\n" + out() + "--- errors\n" + err() + "--- threads\n";
  if (pid_ > 0 && !status_) {
    for (pid_t p : familyOf(pid_)) text += threadsOf(p);
  }
  return text;
}

}  // namespace dm::test
