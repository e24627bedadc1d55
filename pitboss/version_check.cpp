#include "pitboss/version_check.h"

#include <cstring>
#include <strings.h>

#include "pitboss/t_versions.h"

namespace dm {
namespace {

int32_t fixedHalf(const void* fixedInfo, std::size_t offset) {
  int32_t half;
  std::memcpy(&half, static_cast<const uint8_t*>(fixedInfo) + offset, sizeof half);
  return half;
}

uint16_t compareVersions(uint32_t mode, const void* fixedInfo, const char* companyName,
                         const TVersions& host) {
  if (mode != 1 || !fixedInfo) return 7;
  if (::strcasecmp(host.CompanyName, companyName ? companyName : "") != 0) return 7;
  const int32_t callerHigh = fixedHalf(fixedInfo, 8);
  const int32_t callerLow = fixedHalf(fixedInfo, 12);
  if (callerHigh < static_cast<int32_t>(host.fileVersionHigh)) return 3;
  if ((static_cast<uint32_t>(callerHigh) >> 16) > (host.fileVersionHigh >> 16)) return 4;
  if (callerLow < static_cast<int32_t>(host.fileVersionLow)) return 2;
  return 0;
}

bool isEmpty(const char* text) { return !text || text[0] == '\0'; }

void copyOut(char* buffer, const char* text) {
  if (buffer) std::memcpy(buffer, text, std::strlen(text) + 1);
}

}  // namespace

uint16_t checkClientModule(uint32_t mode, const void* fixedInfo, char* companyName,
                           char* internalName, char* fileVersion, char* fileDescription) {
  const TVersions host(kHostClientModule);
  uint16_t result = compareVersions(mode, fixedInfo, companyName, host);
  if (isEmpty(companyName) || isEmpty(internalName) || isEmpty(fileVersion) || isEmpty(fileDescription)) {
    result = 1;
  }
  copyOut(companyName, host.CompanyName);
  copyOut(internalName, host.InternalName);
  copyOut(fileDescription, host.FileDescription);
  copyOut(fileVersion, host.FileVersion);
  return result;
}

}  // namespace dm
