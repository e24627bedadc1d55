// TVersions: what the version block of one module file says, read once at creation.
#ifndef DM_PITBOSS_T_VERSIONS_H
#define DM_PITBOSS_T_VERSIONS_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime_api/plugin_abi.h"

namespace dm {

inline constexpr std::size_t kVersionTextCapacity = DM_VERIFY_TEXT_MAX;

// Every field starts empty or 0 and stays so when nothing can be read. When no
// ordinary file of the name exists (letter case ignored), the missing-module
// message goes to standard error as one line, "Problem: The Dll refered to dosn't
// exist!", since the host has no window system to show a box on; the check goes on.
class TVersions {
 public:
  // Keeps the first 79 characters of `fileName`.
  explicit TVersions(std::string_view fileName);

  uint32_t infoSize = 0;
  uint32_t infoHandle = 0;
  std::vector<uint8_t> dataBuffer;  // empty again once reading is done
  uint16_t valueLength = 0;
  uint32_t reserved1 = 0;
  const void* translation = nullptr;  // into dataBuffer while reading only
  const void* value = nullptr;        // as above
  char queryPath[50] = {};
  uint16_t language = 0;
  uint16_t codePage = 0;
  char FileVersion[kVersionTextCapacity + 1] = {};
  char FileDescription[kVersionTextCapacity + 1] = {};
  char CompanyName[kVersionTextCapacity + 1] = {};
  char InternalName[kVersionTextCapacity + 1] = {};
  uint32_t reserved2 = 0;
  uint32_t fileVersionHigh = 0;  // major << 16 | minor
  uint32_t fileVersionLow = 0;   // release << 16 | build
  char fileName[80] = {};

 private:
  void readVersionInfo(const char* path);
  void readString(const char* key, char (&field)[kVersionTextCapacity + 1]);
};

}  // namespace dm

#endif
