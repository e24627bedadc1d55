// What every harness shares: a rule that must hold for any input ends the run
// with the rule's text when broken, so the fuzzer keeps the input as a crash.
#ifndef DM_TESTS_FUZZ_FUZZ_RULE_H
#define DM_TESTS_FUZZ_FUZZ_RULE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#define DM_FUZZ_RULE(condition)                                                           \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "rule broken at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace dm::fuzz {

// The input as a file that readers taking a path can open: a memory file,
// named /proc/self/fd/N, closed when this goes out of scope.
class InputFile {
 public:
  explicit InputFile(std::span<const std::uint8_t> bytes) : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
    DM_FUZZ_RULE(fd_ >= 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      DM_FUZZ_RULE(n > 0);
      done += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~InputFile() { ::close(fd_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

}  // namespace dm::fuzz

#endif
