// Runs the built drawmaster-host as a child process: one-shot commands with
// their output, or `serve` in the background with its log captured.
#ifndef DM_TESTS_HOST_HOST_PROCESS_H
#define DM_TESTS_HOST_HOST_PROCESS_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dm::host::test {

struct ToolResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;  // stdout and stderr together
};

// Runs `drawmaster-host args...` to its end, with `input` on stdin.
ToolResult runHostTool(const std::vector<std::string>& args, const std::string& input = "");

class HostProcess {
 public:
  // Starts `drawmaster-host serve args... --ready-fd N` and waits until it listens;
  // with `descriptorLimit`, the program starts with that hard RLIMIT_NOFILE
  // and half of it as the soft one.
  HostProcess(const std::vector<std::string>& args, const std::string& logPath, long descriptorLimit = 0);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool listening() const { return port_ != 0; }
  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  // SIGTERM, then waits; the exit status (-1 when killed by a signal).
  int stop();
  // The program's resident memory now, in KiB (0 once it has ended).
  long rssKiB() const;
  // The processor time the program has used so far (user and system), in ms.
  long cpuMillis() const;
  // SIGKILL, then waits.
  void kill();
  // Waits (up to 10 s) for the host to end by itself; the signal that ended it, 0 for an exit.
  int waitForDeath();
  // What the host has logged so far.
  std::string log() const;
  // Waits (up to 10 s) until the log holds `text` at least `times` times.
  bool waitForLog(const std::string& text, int times = 1) const;

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string logPath_;
};

}  // namespace dm::host::test

#endif
