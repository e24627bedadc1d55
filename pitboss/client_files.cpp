#include "pitboss/client_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "platform/res/file_name.h"

namespace dm {

int32_t measureHostFile(std::string_view name) {
  const std::string path = res::findFileIgnoringCase(std::string(name)).value_or(std::string(name));
  // Without O_NONBLOCK, opening a named pipe would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  // Sizes are 32-bit in the host's bookkeeping; a larger file wraps like the sum does.
  return regular ? static_cast<int32_t>(static_cast<uint32_t>(st.st_size)) : 0;
}

}  // namespace dm
