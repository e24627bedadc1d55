/*
 * Checks the config file reader on a temporary file and the XDG folder lookup through environment
 * variables.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/settings/config_file.h"
#include "platform/settings/folders.h"

namespace dm::cfg {
namespace {

namespace fs = std::filesystem;

class ConfigFileTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(path_); }
  const std::string path_ = (fs::temp_directory_path() / ("dm-conf-" + std::to_string(::getpid()))).string();
};

TEST_F(ConfigFileTest, KeepsOrderTrimsAndSkipsComments) {
  // Spaces around key and value go, while a repeated key is kept as a second pair in file order.
  std::ofstream(path_) << "# comment\n\n  listen = 0.0.0.0:7341  \ndata=/srv/dm\nlisten=127.0.0.1:1\n";
  ConfigLines lines;
  ASSERT_FALSE(readConfigFile(path_, lines));
  const ConfigLines expected = {{"listen", "0.0.0.0:7341"}, {"data", "/srv/dm"}, {"listen", "127.0.0.1:1"}};
  EXPECT_EQ(lines, expected);
}

TEST_F(ConfigFileTest, NamesTheBadLineAndAMissingFileIsNoError) {
  std::ofstream(path_) << "user = alice\nthis line has no equals sign\n";
  ConfigLines lines;
  auto problem = readConfigFile(path_, lines);
  ASSERT_TRUE(problem);
  // The message gives the path and the line's number counted from 1.
  EXPECT_NE(problem->find(path_ + ":2: expected 'key = value'"), std::string::npos) << *problem;
  fs::remove(path_);
  // Cleared because the first read may have left the lines before the bad one in it.
  lines.clear();
  EXPECT_FALSE(readConfigFile(path_, lines)) << "a missing file is no error";
  EXPECT_TRUE(lines.empty());
}

TEST(FoldersTest, XdgVariablesCountOnlyWhenAbsolute) {
  ::setenv("HOME", "/home/caller", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  ::unsetenv("XDG_DATA_HOME");
  // An absolute variable is used as it is. The relative one is ignored like the unset one, and
  // both fall back to a folder under HOME.
  EXPECT_EQ(xdgConfigHome(), "/xdg/config");
  EXPECT_EQ(xdgCacheHome(), "/home/caller/.cache");
  EXPECT_EQ(xdgDataHome(), "/home/caller/.local/share");
}

}  // namespace
}  // namespace dm::cfg
