// dealdesk.dll is loaded only when its bytes are the signed ones, and then
// from a sealed copy of exactly those bytes.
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

// The manifest entry a file would have if it was signed as it is now.
net::ManifestEntry signedAsNow(const fs::path& file) {
  return {file.filename().string(), static_cast<std::uint32_t>(fs::file_size(file)), *net::sha256OfFile(file.string())};
}

TEST(ClientLibraryTest, SealedCopyHoldsTheBytesAndCanNeverChange) {
  const net::Bytes bytes(70000, 0x5A);
  std::string error;
  int fd = sealedCopy(bytes, error);
  ASSERT_GE(fd, 0) << error;
  net::Bytes back(bytes.size() + 1);
  EXPECT_EQ(::pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(bytes.size()));
  back.resize(bytes.size());
  EXPECT_EQ(back, bytes);
  const std::uint8_t other = 1;
  EXPECT_EQ(::pwrite(fd, &other, 1, 0), -1) << "written after the seal";
  EXPECT_EQ(::ftruncate(fd, 10), -1) << "shrunk after the seal";
  EXPECT_EQ(::ftruncate(fd, 100000), -1) << "grown after the seal";
  EXPECT_EQ(::fcntl(fd, F_GET_SEALS) & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW),
            F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW);
  ::close(fd);
}

// A rival process rewriting the cached module in place right after it was
// checked: what is loaded is still the checked bytes, never the new ones.
TEST(ClientLibraryTest, FileRewrittenAfterTheCheckStillLoadsTheCheckedBytes) {
  test::TempDir dir;
  const fs::path copy = dir.path() / "dealdesk.dll";
  fs::copy_file(DM_DEALDESK_DLL, copy);
  const net::ManifestEntry signedAs = signedAsNow(copy);
  const auto size = signedAs.size;
  bool rewritten = false;
  ClientLibrary::afterCheckForTest = [&](const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    const std::string junk(size, '\x90');
    rewritten = ::write(fd, junk.data(), junk.size()) == static_cast<ssize_t>(junk.size());
    ::close(fd);
  };
  std::string error;
  auto lib = ClientLibrary::load(copy.string(), signedAs, error);
  ClientLibrary::afterCheckForTest = nullptr;
  ASSERT_TRUE(rewritten);
  EXPECT_NE(net::sha256OfFile(copy.string()), signedAs.sha256) << "the file on disk did change";
  ASSERT_TRUE(lib) << error;
  EXPECT_NE(lib->PLUGINIT, nullptr);
}

TEST(ClientLibraryTest, LoadsTheVerifiedModuleAndFindsItsEntryPoints) {
  const net::ManifestEntry signedAs = signedAsNow(DM_DEALDESK_DLL);
  std::string error;
  auto lib = ClientLibrary::load(DM_DEALDESK_DLL, signedAs, error);
  ASSERT_TRUE(lib) << error;
  EXPECT_NE(lib->PLUGINIT, nullptr);
  EXPECT_NE(lib->PLUGPROCESS, nullptr);
  EXPECT_NE(lib->PLUGCOMMAND, nullptr);
  EXPECT_NE(lib->PLUGDESTROY, nullptr);
  EXPECT_EQ(lib->sha256(), signedAs.sha256);
}

TEST(ClientLibraryTest, RefusesAModuleWhoseBytesAreNotTheSignedOnes) {
  const struct {
    const char* what;
    void (*damage)(const fs::path&);
  } cases[] = {
      {"a byte changed",
       [](const fs::path& f) {
         std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
         s.seekp(100);
         s.put('\x7f');
       }},
      {"a byte added", [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::app).put('\0'); }},
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path copy = dir.path() / "dealdesk.dll";
    fs::copy_file(DM_DEALDESK_DLL, copy);
    const net::ManifestEntry signedAs = signedAsNow(copy);
    c.damage(copy);
    std::string error;
    EXPECT_FALSE(ClientLibrary::load(copy.string(), signedAs, error)) << c.what;
    EXPECT_NE(error.find("bad file: dealdesk.dll does not match the signed manifest"), std::string::npos)
        << c.what << ": " << error;
  }
}

TEST(ClientLibraryTest, RefusesASymbolicLinkAndAMissingFile) {
  test::TempDir dir;
  const fs::path link = dir.path() / "dealdesk.dll";
  fs::create_symlink(DM_DEALDESK_DLL, link);
  const net::ManifestEntry signedAs = signedAsNow(DM_DEALDESK_DLL);
  std::string error;
  EXPECT_FALSE(ClientLibrary::load(link.string(), signedAs, error));
  EXPECT_NE(error.find("cannot open " + link.string()), std::string::npos) << error;
  EXPECT_FALSE(ClientLibrary::load((dir.path() / "missing.dll").string(), signedAs, error));
}

}  // namespace
}  // namespace dm::term
