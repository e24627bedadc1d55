/*
 * Finds a module file by name and copies its version texts and numbers into fixed fields. The
 * constructor checks the file, readVersionInfo() loads the version block into dataBuffer, and
 * readString() fetches one text at a time. Language and code page have to be read first, because
 * they are part of each text's path.
 */
#include "pitboss/t_versions.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/res/file_name.h"
#include "platform/version/version.h"

namespace dm {
namespace {

constexpr std::size_t kFileNameCapacity = 79;

// Directories, dot files and anything but a regular file do not count as the module.
bool isOrdinaryFile(const std::string& path) {
  struct stat st;
  const auto slash = path.rfind('/');
  // Tests the first character after the last slash: in "a/.b" the slash is at 1, so the dot at 2
  // rules the file out.
  const char first = path[slash == std::string::npos ? 0 : slash + 1];
  return first != '.' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

template <std::size_t N>
void copyText(char (&field)[N], const char* text, std::size_t length) {
  // One byte stays free for the terminator: the 80-byte fileName takes at most 79 characters.
  const std::size_t kept = std::min(length, N - 1);
  std::memcpy(field, text, kept);
  field[kept] = '\0';
}

}  // namespace

TVersions::TVersions(std::string_view name) {
  const std::string_view kept = name.substr(0, std::min(name.size(), kFileNameCapacity));
  const std::optional<std::string> path = res::findFileIgnoringCase(std::string(kept));
  if (!path || !isOrdinaryFile(*path)) {
    std::fprintf(stderr, "Problem: The Dll refered to dosn't exist!\n");
    return;
  }
  copyText(fileName, kept.data(), kept.size());
  readVersionInfo(path->c_str());
}

void TVersions::readVersionInfo(const char* path) {
  infoSize = ver::GetFileVersionInfoSize(path, &infoHandle);
  if (infoSize == 0) return;
  dataBuffer.assign(infoSize + 1, 0);
  const void* found = nullptr;
  uint32_t length = 0;
  // The first translation entry is two 16-bit values, language then code page, hence the 4 bytes
  // required.
  if (ver::GetFileVersionInfo(path, infoHandle, infoSize, dataBuffer.data()) &&
      ver::VerQueryValue(dataBuffer.data(), "\\VarFileInfo\\Translation", &found, &length) && length >= 4) {
    translation = found;
    valueLength = static_cast<uint16_t>(length);
    std::memcpy(&language, translation, 2);
    std::memcpy(&codePage, static_cast<const uint8_t*>(translation) + 2, 2);
    readString("CompanyName", CompanyName);
    readString("FileDescription", FileDescription);
    readString("FileVersion", FileVersion);
    readString("InternalName", InternalName);
    // The root block is the fixed version record; its version halves end at byte 16.
    if (ver::VerQueryValue(dataBuffer.data(), "\\", &found, &length) && length >= 16) {
      value = found;
      std::memcpy(&fileVersionHigh, static_cast<const uint8_t*>(found) + 8, 4);
      std::memcpy(&fileVersionLow, static_cast<const uint8_t*>(found) + 12, 4);
    }
  }
  dataBuffer.clear();
  dataBuffer.shrink_to_fit();
  // Both pointed into dataBuffer, so they go with its contents.
  translation = nullptr;
  value = nullptr;
}

void TVersions::readString(const char* key, char (&field)[kVersionTextCapacity + 1]) {
  // Language 0x0409 and code page 0x04b0 give "\StringFileInfo\040904b0\" and the key. The longest
  // key used, FileDescription, makes 40 characters, which fit queryPath.
  std::snprintf(queryPath, sizeof queryPath, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, key);
  const void* found = nullptr;
  uint32_t length = 0;
  if (!ver::VerQueryValue(dataBuffer.data(), queryPath, &found, &length)) return;
  value = found;
  valueLength = static_cast<uint16_t>(length);
  // The reported length counts the terminator; the text itself decides where it ends.
  const char* text = static_cast<const char*>(found);
  copyText(field, text, ::strnlen(text, length));
}

}  // namespace dm
