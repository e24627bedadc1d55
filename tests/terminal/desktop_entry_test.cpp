// The desktop entry and icon as the install step puts them where desktops look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

namespace fs = std::filesystem;

// Width and height from a PNG's header (IHDR), or 0 x 0.
std::pair<int, int> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A PNG starts with an 8-byte signature, then a 4-byte chunk length and the 4-byte type IHDR,
  // which puts the width at offset 16 and the height at 20. A shorter file makes the read fail and
  // gives 0 x 0.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  // PNG numbers are big-endian: 00 00 00 80 reads as 128. The bytes must be unsigned, or 0x80
  // would turn negative.
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  return {be32(16), be32(20)};
}

// Keeps only keys under [Desktop Entry], since other groups may repeat names such as Exec and
// would overwrite them. The split is at the first equals sign, so a value may contain more.
std::map<std::string, std::string> mainGroup(const fs::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::string> keys;
  std::string line, group;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') group = line;
    auto eq = line.find('=');
    if (group == "[Desktop Entry]" && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

TEST(DesktopEntryTest, InstallPutsTheEntryAndItsIconWhereDesktopsLook) {
  test::TempDir prefix;
  const std::string command = std::string("\"") + DM_CMAKE_COMMAND + "\" --install \"" + DM_BUILD_DIR +
                              "\" --component desktop --prefix \"" + prefix.path().string() + "\" >/dev/null";
  // Runs the real install step of the build folder into a temporary prefix; nothing after it makes
  // sense if that fails.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path entry = prefix.path() / "share/applications/drawmaster.desktop";
  auto keys = mainGroup(entry);
  // A missing key reads as an empty string, so it fails the comparison.
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Exec"], "drawmaster play");
  EXPECT_EQ(keys["Terminal"], "false") << "a launcher gives it no terminal: the login form asks";
  EXPECT_EQ(keys["Icon"], "drawmaster");
  EXPECT_EQ(pngSize(prefix.path() / "share/icons/hicolor/32x32/apps/drawmaster.png"), std::make_pair(32, 32));
  EXPECT_EQ(pngSize(prefix.path() / "share/icons/hicolor/128x128/apps/drawmaster.png"), std::make_pair(128, 128));
  // The freedesktop.org checker, where the machine has it.
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate \"" + entry.string() + "\"").c_str()), 0);
  }
}

}  // namespace
}  // namespace dm::term
