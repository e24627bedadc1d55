#pragma once

// Writing a version block at build time from its text description:
//
//   FILEVERSION 1, 5, 0, 0
//   PRODUCTVERSION 1, 5, 0, 0
//   FILEFLAGSMASK 0x3F          # optional, as are FILEFLAGS, FILEOS,
//   FILETYPE 2                  # FILETYPE and FILESUBTYPE (numbers)
//   TRANSLATION 0x0409, 0x04E4  # one or more language, code-page pairs
//   STRINGTABLE "040904E4"      # starts a string table
//   VALUE "CompanyName", "Brightlane"
//
// '#' starts a comment; one statement per line; texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/version/version.h"

namespace dm::ver {

struct VersionString {
  std::string key;
  std::string value;
  bool operator==(const VersionString&) const = default;
};

struct VersionStringTable {
  std::string key;  // eight hex digits: language then code page
  std::vector<VersionString> strings;
  bool operator==(const VersionStringTable&) const = default;
};

struct VersionTranslation {
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
  bool operator==(const VersionTranslation&) const = default;
};

struct VersionDescription {
  std::uint16_t fileVersion[4] = {0, 0, 0, 0};  // major, minor, release, build
  std::uint16_t productVersion[4] = {0, 0, 0, 0};
  std::uint32_t fileFlagsMask = 0x3F;
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOs = 0x00040004;  // NT, 32-bit windows
  std::uint32_t fileType = 2;         // a library
  std::uint32_t fileSubtype = 0;
  std::vector<VersionTranslation> translations;
  std::vector<VersionStringTable> stringTables;
  bool operator==(const VersionDescription&) const = default;
};

// The VS_VERSIONINFO block. Throws std::invalid_argument when it would not fit
// the layout's 16-bit lengths.
std::vector<std::uint8_t> buildVersionBlock(const VersionDescription& description);

// On failure returns nothing and sets `error` to one line naming the line
// number and what is wrong.
std::optional<VersionDescription> parseVersionText(std::string_view text, std::string& error);

}  // namespace dm::ver
