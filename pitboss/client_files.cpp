#include "pitboss/client_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dm {

std::string resolveHostFile(std::string_view name) {
  std::string exact(name);
  struct stat st;
  if (::stat(exact.c_str(), &st) == 0 || exact.find('/') != std::string::npos) return exact;
  DIR* dir = ::opendir(".");
  if (!dir) return exact;
  std::string found = exact;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, exact.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

int32_t measureHostFile(std::string_view name) {
  const std::string path = resolveHostFile(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  // Sizes are 32-bit in the host's bookkeeping; a larger file wraps like the sum does.
  return regular ? static_cast<int32_t>(static_cast<uint32_t>(st.st_size)) : 0;
}

}  // namespace dm
