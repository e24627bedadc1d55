// A program started by a test: its output in files, a pipe to its standard
// input, a bounded wait for its end, and a kill that leaves no zombie behind.
#ifndef DM_TESTS_E2E_CHILD_PROCESS_H
#define DM_TESTS_E2E_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dm::test {

class ChildProcess {
 public:
  // Starts `argv` with `env` added to (or replacing in) this environment; an
  // empty value removes the variable. Output goes to `outputPrefix`.out/.err.
  // `readyFd` >= 0: the write end of a pipe handed to the child as descriptor 3.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::filesystem::path& outputPrefix, int readyFd = -1);
  // Kills the child if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status, or nothing when it has not ended within `limit` (it runs on).
  std::optional<int> wait(std::chrono::milliseconds limit);
  void kill(int signal);
  // Writes a line to its standard input.
  void tell(const std::string& line);

  std::string out() const;
  std::string err() const;
  // Waits until the standard output holds a line equal to `line` (or starting
  // with it when `prefix`); false when the child ends or time runs out first.
  bool waitForLine(const std::string& line, std::chrono::milliseconds limit, bool prefix = false);
  // For a failure message when it seems stuck: its output and errors, then,
  // for it and every process it started, what each thread waits in.
  std::string stuckReport() const;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  std::optional<int> status_;
  std::filesystem::path outPath_, errPath_;
};

// A whole file as text; empty when it cannot be read.
std::string readText(const std::filesystem::path& file);

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace dm::test

#endif
