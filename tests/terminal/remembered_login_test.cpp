/*
 * Checks that a saved login reads back unchanged, in a file only its owner can read or write, and
 * that a value with a line break is refused without touching that file.
 */
#include "terminal/remembered_login.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

TEST(RememberedLoginTest, KeepsHostAndUserOwnerOnlyAndRefusesLineBreaks) {
  test::TempDir dir;
  const std::string path = (dir.path() / "config" / "drawmaster" / "last-login").string();
  EXPECT_EQ(loadRememberedLogin(path).host, "") << "nothing kept yet";
  ASSERT_EQ(saveRememberedLogin(path, {"[::1]:7341", "alice"}), std::nullopt);
  const RememberedLogin back = loadRememberedLogin(path);
  EXPECT_EQ(back.host, "[::1]:7341");
  EXPECT_EQ(back.user, "alice");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions to compare.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Written as they are, these values would start a further line in the file.
  const RememberedLogin sneaky[] = {{"host\npassword = x", "alice"}, {"host", "alice\r\nuser = mallory"}};
  for (const auto& login : sneaky) {
    EXPECT_NE(saveRememberedLogin(path, login), std::nullopt) << login.host << " / " << login.user;
  }
  EXPECT_EQ(loadRememberedLogin(path).user, "alice") << "a refused save leaves the file as it was";
}

}  // namespace
}  // namespace dm::term
