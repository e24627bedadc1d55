// The advisory lock that serialises top-ten updates across host processes.
#ifndef DM_COMMON_TOP_TEN_LOCK_H
#define DM_COMMON_TOP_TEN_LOCK_H

#include <string>

namespace dm {

// Holds an exclusive flock on "<dataPath>.lock" (created when missing) while it
// lives. When the lock file cannot be opened the update goes on unlocked: the
// save is still atomic, and a folder that refuses the lock file refuses the save too.
class TopTenFileLock {
 public:
  explicit TopTenFileLock(const std::string& dataPath);
  ~TopTenFileLock();
  TopTenFileLock(const TopTenFileLock&) = delete;
  TopTenFileLock& operator=(const TopTenFileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace dm

#endif
