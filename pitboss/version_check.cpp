/*
 * Compares a caller's client module with the host's copy and returns the host's version texts in
 * the caller's buffers. The host's file is read anew on each call. The buffers are input first and
 * output afterwards, so the comparison and the test for empty texts must come before the copying.
 */
#include "pitboss/version_check.h"

#include <strings.h>
#include <cstring>

#include "pitboss/t_versions.h"
#include "runtime_api/plugin_abi.h"

namespace dm {
namespace {

int32_t fixedHalf(const void* fixedInfo, std::size_t offset) {
  int32_t half;
  // Copied bytewise, since an untyped pointer promises no alignment.
  std::memcpy(&half, static_cast<const uint8_t*>(fixedInfo) + offset, sizeof half);
  return half;
}

uint16_t compareVersions(uint32_t mode, const void* fixedInfo, const char* companyName, const TVersions& host) {
  if (mode != DM_VERIFY_MODE_COMPARE || !fixedInfo) return DM_VERIFY_NOT_COMPARED;
  if (::strcasecmp(host.CompanyName, companyName ? companyName : "") != 0) return DM_VERIFY_NOT_COMPARED;
  const int32_t callerHigh = fixedHalf(fixedInfo, DM_FIXED_INFO_VERSION_HIGH);
  const int32_t callerLow = fixedHalf(fixedInfo, DM_FIXED_INFO_VERSION_LOW);
  // With host 2.1, a high half of 0x00020001, caller 2.0 stops here, while caller 3.0 stops at the
  // next test because its major 3 exceeds 2.
  if (callerHigh < static_cast<int32_t>(host.fileVersionHigh)) return DM_VERIFY_OLDER_MINOR;
  if ((static_cast<uint32_t>(callerHigh) >> 16) > (host.fileVersionHigh >> 16)) return DM_VERIFY_NEWER_MAJOR;
  if (callerLow < static_cast<int32_t>(host.fileVersionLow)) return DM_VERIFY_OLDER_BUILD;
  return DM_VERIFY_CURRENT;
}

bool isEmpty(const char* text) { return !text || text[0] == '\0'; }

void copyOut(char* buffer, const char* text) {
  if (buffer) std::memcpy(buffer, text, std::strlen(text) + 1);
}

}  // namespace

uint16_t checkClientModule(uint32_t mode, const void* fixedInfo, char* companyName, char* internalName,
                           char* fileVersion, char* fileDescription) {
  const TVersions host(kHostClientModule);
  uint16_t result = compareVersions(mode, fixedInfo, companyName, host);
  // An empty text overrides whatever the comparison gave, even when none was asked for.
  if (isEmpty(companyName) || isEmpty(internalName) || isEmpty(fileVersion) || isEmpty(fileDescription)) {
    result = DM_VERIFY_INCOMPLETE;
  }
  copyOut(companyName, host.CompanyName);
  copyOut(internalName, host.InternalName);
  copyOut(fileDescription, host.FileDescription);
  copyOut(fileVersion, host.FileVersion);
  return result;
}

}  // namespace dm
