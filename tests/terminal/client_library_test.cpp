// dealdesk.dll is loaded only when the bytes read through the open descriptor
// are the signed ones, and then through that descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/sha256.h"
#include "terminal/client_library.h"
#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

namespace fs = std::filesystem;

TEST(ClientLibraryTest, DescriptorHashIsTheFileHashAndLeavesTheOffsetAlone) {
  test::TempDir dir;
  const fs::path file = dir.path() / "bytes";
  std::ofstream(file, std::ios::binary) << std::string(200000, 'x') << "tail";
  int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 17, SEEK_SET), 17);
  EXPECT_EQ(sha256OfDescriptor(fd), net::sha256OfFile(file.string()));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 17);
  ::close(fd);
}

TEST(ClientLibraryTest, LoadsTheVerifiedModuleAndFindsItsEntryPoints) {
  auto expected = net::sha256OfFile(DM_DEALDESK_DLL);
  ASSERT_TRUE(expected);
  std::string error;
  auto lib = ClientLibrary::load(DM_DEALDESK_DLL, *expected, error);
  ASSERT_TRUE(lib) << error;
  EXPECT_NE(lib->PLUGINIT, nullptr);
  EXPECT_NE(lib->PLUGPROCESS, nullptr);
  EXPECT_NE(lib->PLUGCOMMAND, nullptr);
  EXPECT_NE(lib->PLUGDESTROY, nullptr);
  EXPECT_EQ(lib->sha256(), *expected);
}

TEST(ClientLibraryTest, RefusesAModuleWhoseBytesAreNotTheSignedOnes) {
  test::TempDir dir;
  const fs::path copy = dir.path() / "dealdesk.dll";
  fs::copy_file(DM_DEALDESK_DLL, copy);
  auto signedHash = net::sha256OfFile(copy.string());
  {
    std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x7f');
  }
  std::string error;
  EXPECT_FALSE(ClientLibrary::load(copy.string(), *signedHash, error));
  EXPECT_NE(error.find("does not match the signed manifest"), std::string::npos) << error;
}

TEST(ClientLibraryTest, RefusesASymbolicLinkAndAMissingFile) {
  test::TempDir dir;
  const fs::path link = dir.path() / "dealdesk.dll";
  fs::create_symlink(DM_DEALDESK_DLL, link);
  auto hash = net::sha256OfFile(DM_DEALDESK_DLL);
  std::string error;
  EXPECT_FALSE(ClientLibrary::load(link.string(), *hash, error));
  EXPECT_NE(error.find("cannot open the client module"), std::string::npos) << error;
  EXPECT_FALSE(ClientLibrary::load((dir.path() / "missing.dll").string(), *hash, error));
}

}  // namespace
}  // namespace dm::term
