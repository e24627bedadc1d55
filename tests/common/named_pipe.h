// A named pipe where a regular file is expected. Opening one for reading waits
// until somebody opens it for writing, so a reader that opens before it checks
// what it opened would hang the host's one thread.
#ifndef DM_TESTS_COMMON_NAMED_PIPE_H
#define DM_TESTS_COMMON_NAMED_PIPE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <future>
#include <string>

namespace dm::test {

class NamedPipe {
 public:
  explicit NamedPipe(std::string path) : path_(std::move(path)) { ok_ = ::mkfifo(path_.c_str(), 0644) == 0; }
  ~NamedPipe() { ::unlink(path_.c_str()); }
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  bool ok() const { return ok_; }

  // Runs `call` on another thread. True when it returns within a few seconds on
  // its own; otherwise the pipe is opened for writing (and closed) until the call
  // gets past its wait, so the test can fail instead of hanging, and false.
  template <typename Call>
  bool returnsOnItsOwn(Call call) const {
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    return false;
  }

 private:
  std::string path_;
  bool ok_ = false;
};

}  // namespace dm::test

#endif
