// Password files as both programs read them.
#include "platform/settings/secret_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace dm::cfg {
namespace {

namespace fs = std::filesystem;

TEST(SecretFileTest, FirstLineWithoutItsLineEnd) {
  const std::string path = (fs::temp_directory_path() / ("dm-secret-" + std::to_string(::getpid()))).string();
  struct Case {
    const char* bytes;
    std::optional<std::string> secret;
  };
  // Only the line end is cut, so the space before "\r\n" stays part of the secret. Later lines are
  // ignored, even when the first is empty.
  const Case cases[] = {
      {"hunter2hunter2\n", "hunter2hunter2"},
      {"hunter2hunter2\r\n", "hunter2hunter2"},
      {"hunter2hunter2", "hunter2hunter2"},
      {"with spaces \r\nsecond line\n", "with spaces "},
      {"\n", std::nullopt},
      {"\r\nlater\n", std::nullopt},
  };
  for (const auto& c : cases) {
    // Binary mode keeps "\r\n" as written, and the temporary stream closes before the read.
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::string error;
    // PrintToString shows the line ends as escapes in a failure message.
    EXPECT_EQ(readSecretFile(path, error), c.secret) << testing::PrintToString(std::string(c.bytes));
    if (!c.secret) {
      EXPECT_EQ(error, "the password file " + path + " has an empty first line");
    }
  }
  // With the file gone, the message must differ from the one for an empty first line.
  fs::remove(path);
  std::string error;
  EXPECT_FALSE(readSecretFile(path, error));
  EXPECT_EQ(error, "cannot read the password file " + path);
}

}  // namespace
}  // namespace dm::cfg
