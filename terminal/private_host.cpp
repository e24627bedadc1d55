/*
 * Runs a host program as a child process on loopback, for one terminal. launch() starts a keeper
 * thread that prepares the data folder, passes a fresh token in a short-lived file, starts the
 * server and waits for its port on a pipe. That thread then sleeps until the destructor asks it to
 * stop, and it ends the child itself. The mutex guards the starting flag, the error and the
 * callback, through which other threads learn the outcome.
 */
#include "terminal/private_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "net/sha256.h"
#include "platform/settings/folders.h"
#include "terminal/settings.h"

namespace dm::term {

namespace fs = std::filesystem;

namespace {

constexpr int kReadyFd = 3;
constexpr auto kStartPatience = std::chrono::seconds(20);

bool executable(const fs::path& p) { return ::access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p); }

// The child: output to the log, the ready pipe as descriptor 3, and gone when
// the terminal goes. Only async-signal-safe calls before exec.
[[noreturn]] void execHost(const std::vector<char*>& argv, int logFd, int readyFd) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Standard input reads as empty, so the host cannot take the terminal's keystrokes.
  int devnull = ::open("/dev/null", O_RDONLY);
  if (devnull >= 0) ::dup2(devnull, 0);
  ::dup2(logFd, 1);
  ::dup2(logFd, 2);
  // dup2 onto the same number would leave close-on-exec set, so here the flag is cleared by hand;
  // in the other branch the copy starts without it.
  if (readyFd == kReadyFd) {
    ::fcntl(readyFd, F_SETFD, 0);
  } else if (readyFd >= 0) {
    ::dup2(readyFd, kReadyFd);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

pid_t spawn(const std::vector<std::string>& args, int logFd, int readyFd) {
  // Built before the vfork because the child borrows the parent's memory and must not allocate.
  // The pointers refer into args, which outlives the call.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // vfork: the terminal has other threads by now (fonts, sound, the UI), and a
  // fork's child can hang before its exec on a lock one of them held, or in a
  // library's fork handler; a vfork child runs none and only makes system calls.
  pid_t pid = ::vfork();
  // The parent's calling thread stays suspended until the child execs or exits, so argv is still
  // there when it is needed.
  if (pid == 0) execHost(argv, logFd, readyFd);
  return pid;
}

// Skips blank lines; an empty or unreadable log gives a pointer to its path instead.
std::string lastLogLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  return last.empty() ? "see " + path : last;
}

// The kernel's generator (no libsodium: this runs before the link library is
// loaded); a request this small is never cut short once the pool is ready.
// Empty when the kernel gives none.
std::string randomToken() {
  std::uint8_t bytes[32];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "";
  // 32 bytes become 64 hexadecimal digits.
  std::string token = net::toHex(net::ByteView(bytes, sizeof bytes));
  ::explicit_bzero(bytes, sizeof bytes);
  return token;
}

// A file only this user can read, in a folder only this user can enter.
std::optional<std::string> writeTokenFile(const std::string& token, const std::string& handle, std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A runtime folder counts only as an absolute path; unset, empty or relative falls back to the
  // temporary folder.
  std::string base = runtime && *runtime == '/' ? runtime : fs::temp_directory_path().string();
  std::string templ = base + "/drawmaster-play-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, null-terminated
  // buffer. It creates the folder with mode 0700.
  std::vector<char> dir(templ.begin(), templ.end());
  dir.push_back('\0');
  if (!::mkdtemp(dir.data())) {
    error = "cannot make a private folder in " + base + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string path = std::string(dir.data()) + "/token";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // The file format is two lines, first the token and then the handle.
  std::string text = token + "\n" + handle + "\n";
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) ::close(fd);
  ::explicit_bzero(text.data(), text.size());
  if (!ok) {
    error = "cannot write the one-time token file in " + std::string(dir.data());
    return std::nullopt;
  }
  return path;
}

int waitExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit code; 128 makes the caller see a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// "ADDR:PORT\n" from the host, or nothing when it exits or takes too long.
std::optional<std::uint16_t> readReadyPort(int fd) {
  std::string line;
  // One deadline covers the whole line: each poll gets only the time left, so a host that writes
  // in small pieces gains no extra time.
  const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    char buffer[128];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero means that no write end is open any more, normally because the host has exited.
    if (n <= 0) return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  auto colon = line.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  int port = std::atoi(line.c_str() + colon + 1);
  if (port <= 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

}  // namespace

std::string findHostProgram(const std::string& configured) {
  // A configured path that cannot run gives an empty result; it does not fall back to the search
  // below.
  if (!configured.empty()) return executable(configured) ? configured : std::string();
  const fs::path here = cfg::programFolder();
  for (const fs::path& candidate : {here / "drawmaster-host", here / ".." / "host" / "drawmaster-host"}) {
    if (executable(candidate)) return fs::weakly_canonical(candidate).string();
  }
  return {};
}

// Keeps at most 20 printable ASCII characters without spaces: "Ann Lee" becomes "AnnLee". A name
// with nothing left becomes "player".
std::string localHandle(const std::string& loginName) {
  std::string out;
  for (char c : loginName) {
    if (out.size() == 20) break;
    if (c > ' ' && c < 127) out += c;
  }
  return out.empty() ? "player" : out;
}

std::unique_ptr<PrivateHost> PrivateHost::launch(PrivateHostOptions options) {
  std::unique_ptr<PrivateHost> host(new PrivateHost(std::move(options)));
  // Started only once the object is fully built. The raw pointer stays good because the destructor
  // joins the thread.
  host->keeper_ = std::jthread([h = host.get()](std::stop_token stop) { h->keep(stop); });
  return host;
}

PrivateHost::PrivateHost(PrivateHostOptions options)
    : options_(std::move(options)), handle_(options_.handle), logPath_(options_.dataDir + "/host.log") {}

void PrivateHost::keep(const std::stop_token& stopping) {
  std::string error;
  // Runs without the lock, so starting() and error() answer at once during a slow start.
  const bool up = start(error);
  std::function<void()> notify;
  {
    std::lock_guard lock(mutex_);
    // The flag is cleared and the callback taken under one lock, so whenStarted() either registers
    // in time or finds the start over.
    starting_ = false;
    error_ = std::move(error);
    notify = std::move(onStarted_);
  }
  // Called on the keeper thread with the lock released, so the callback may use starting() and
  // error() without a deadlock.
  if (notify) notify();
  if (up) {
    std::unique_lock lock(mutex_);
    // The condition is never true, so only a stop request ends this wait. The thread has to stay
    // alive: Linux sends the child's parent-death signal when the thread that spawned it ends.
    ended_.wait(lock, stopping, [] { return false; });
  }
  stop();
}

void PrivateHost::whenStarted(std::function<void()> onStarted) {
  std::lock_guard lock(mutex_);
  // A callback given after the start is dropped, not called, so the caller should check starting()
  // afterwards. A second one replaces the first.
  if (starting_) onStarted_ = std::move(onStarted);
}

bool PrivateHost::starting() const {
  std::lock_guard lock(mutex_);
  return starting_;
}

std::string PrivateHost::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool PrivateHost::start(std::string& error) {
  std::error_code ec;
  fs::create_directories(options_.dataDir, ec);
  int logFd = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (logFd < 0) {
    error = "cannot write the private host's log " + logPath_ + ": " + std::strerror(errno);
    return false;
  }
  // Preparing the folder has to finish before the server opens it, so this child is waited for.
  pid_t init = spawn({options_.program, "init", "--data", options_.dataDir}, logFd, -1);
  if (init < 0 || waitExit(init) != 0) {
    ::close(logFd);
    error = "the private host could not prepare " + options_.dataDir + ": " + lastLogLine(logPath_);
    return false;
  }
  token_ = randomToken();
  if (token_.empty()) {
    ::close(logFd);
    error = std::string("cannot make the private host's token: ") + std::strerror(errno);
    return false;
  }
  auto tokenFile = writeTokenFile(token_, handle_, error);
  if (!tokenFile) {
    ::close(logFd);
    return false;
  }
  int ready[2];
  // Close-on-exec keeps stray copies of the pipe out of the child; only descriptor 3 is passed on.
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    ::close(logFd);
    error = std::string("cannot start the private host: ") + std::strerror(errno);
    return false;
  }
  // Port 0 lets the system pick a free port, which the host then reports through the pipe.
  pid_ = spawn({options_.program, "serve", "--listen", "127.0.0.1:0", "--data", options_.dataDir, "--token-file",
                *tokenFile, "--ready-fd", std::to_string(kReadyFd)},
               logFd, ready[1]);
  ::close(ready[1]);
  ::close(logFd);
  // The parent's write end is closed by now; while it was open, a host that died would never show
  // as end of file.
  auto port = pid_ > 0 ? readReadyPort(ready[0]) : std::nullopt;
  ::close(ready[0]);
  // The token's folder goes whether the start worked or not, so the host must have read it before
  // reporting its port.
  fs::remove_all(fs::path(*tokenFile).parent_path(), ec);
  if (!port) {
    error = "the private host did not start: " + lastLogLine(logPath_);
    return false;
  }
  port_ = *port;
  return true;
}

PrivateHost::~PrivateHost() {
  // The join comes before the token is cleared because start() may still be using it. A start in
  // progress is not cut short; the destructor waits for it.
  keeper_.request_stop();
  keeper_.join();
  if (!token_.empty()) ::explicit_bzero(token_.data(), token_.size());
}

void PrivateHost::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Allows about 5 seconds, 50 checks 100 ms apart, for an orderly end before SIGKILL.
  for (int i = 0; i < 50; ++i) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // An error other than EINTR means there is no child left to wait for.
    if (r == pid_ || (r < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid_, SIGKILL);
  waitExit(pid_);
}

}  // namespace dm::term
