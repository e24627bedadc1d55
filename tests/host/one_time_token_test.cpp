/*
 * Checks a login token that is read from a file and works for one login. Loading deletes the file
 * whether or not its content is accepted, and a loaded token then stays valid until the right
 * handle and token come together once. The fixture gives each test a file path and removes what is
 * left there.
 */
#include "host/one_time_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace dm::host {
namespace {

namespace fs = std::filesystem;

class TokenFile : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time off each other's file.
  void SetUp() override { path_ = (fs::temp_directory_path() / ("dm-token-" + std::to_string(::getpid()))).string(); }
  void TearDown() override { fs::remove(path_); }
  void write(const std::string& text, mode_t mode = 0600) {
    std::ofstream(path_) << text;
    ::chmod(path_.c_str(), mode);
  }
  std::string path_;
};

const std::string kToken = "f00dfeedf00dfeedf00dfeedf00dfeed";

TEST_F(TokenFile, RedeemsOnceForItsHandleAndIsDeleted) {
  write(kToken + "\nme\n");
  std::string error;
  auto t = OneTimeToken::fromFile(path_, error);
  ASSERT_TRUE(t) << error;
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(t->handle(), "me");
  // Failed attempts, by handle or by token, must not use the token up.
  EXPECT_FALSE(t->redeem("someone else", kToken));
  EXPECT_FALSE(t->redeem("me", kToken + "x"));
  EXPECT_FALSE(t->spent());
  EXPECT_TRUE(t->redeem("me", kToken));
  EXPECT_TRUE(t->spent());
  EXPECT_FALSE(t->redeem("me", kToken));
}

TEST_F(TokenFile, UnusableFilesAreRefusedAndStillDeleted) {
  struct Case {
    const char* name;
    std::string text;
    mode_t mode;
    const char* errorPart;
  };
  // Each case breaks one rule only. kToken is exactly 32 characters, the shortest length accepted,
  // and the 21-character handle is one over the limit.
  Case cases[] = {
      {"readable by others", kToken + "\nme\n", 0644, "mode 600"},
      {"no handle line", kToken + "\n", 0600, "handle on line 2"},
      {"short token", "short\nme\n", 0600, "shorter than 32"},
      {"handle too long", kToken + "\n" + std::string(21, 'h') + "\n", 0600, "at most 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.text, c.mode);
    std::string error;
    EXPECT_FALSE(OneTimeToken::fromFile(path_, error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path_));
  }
  std::string error;
  EXPECT_FALSE(OneTimeToken::fromFile(path_, error)) << "missing file";
}

TEST_F(TokenFile, SymlinkIsNotFollowed) {
  std::string target = path_ + ".target";
  std::ofstream(target) << kToken << "\nme\n";
  ::chmod(target.c_str(), 0600);
  fs::create_symlink(target, path_);
  std::string error;
  // The target would be accepted if opened directly, so the refusal can only come from the link.
  EXPECT_FALSE(OneTimeToken::fromFile(path_, error));
  fs::remove(target);
}

}  // namespace
}  // namespace dm::host
