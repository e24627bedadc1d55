// Certificates pinned on first use: the same one passes, a changed one is
// refused with a line that says what to do, other hosts are not disturbed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "terminal/known_hosts.h"
#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

const std::string kFirst = "SHA256:" + std::string(64, 'a');
const std::string kSecond = "SHA256:" + std::string(64, 'b');

TEST(KnownHostsTest, PinsOnFirstUseAndRefusesAChange) {
  test::TempDir dir;
  // The `config` folder does not exist yet, so the first pin also has to create it.
  const std::string path = (dir.path() / "config" / "known_hosts").string();
  KnownHosts hosts(path);
  EXPECT_EQ(hosts.check("h.example:7341", kFirst), std::nullopt);
  EXPECT_EQ(hosts.pinned("h.example:7341"), kFirst);
  // A new KnownHosts on the same path can know the pin only from the file, so this shows that it
  // was written and is read back.
  EXPECT_EQ(KnownHosts(path).check("h.example:7341", kFirst), std::nullopt);

  auto refusal = KnownHosts(path).check("h.example:7341", kSecond);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("the certificate of h.example:7341 has changed"), std::string::npos) << *refusal;
  EXPECT_NE(refusal->find(path), std::string::npos) << "says which file to edit";
  EXPECT_EQ(KnownHosts(path).pinned("h.example:7341"), kFirst) << "a refusal pins nothing";
}

TEST(KnownHostsTest, HostsAndPortsArePinnedApart) {
  test::TempDir dir;
  KnownHosts hosts((dir.path() / "known_hosts").string());
  EXPECT_EQ(hosts.check("a:1", kFirst), std::nullopt);
  EXPECT_EQ(hosts.check("a:2", kSecond), std::nullopt);
  // `ab:1` begins with the same letter as `a:1` and has the same port, so a lookup by partial
  // match would mix them up.
  EXPECT_EQ(hosts.check("ab:1", kSecond), std::nullopt);
  EXPECT_EQ(hosts.check("a:1", kFirst), std::nullopt);
  // `a:2` was pinned to `kSecond`, so the certificate that is right for `a:1` is refused here.
  EXPECT_TRUE(hosts.check("a:2", kFirst));
}

TEST(KnownHostsTest, AFileThatCannotBeWrittenRefusesRatherThanGoOnUnpinned) {
  test::TempDir dir;
  // A regular file stands where the parent folder should be, so creating the pin file fails
  // whatever permissions the test runs with.
  std::ofstream(dir.path() / "plain-file") << "x";
  KnownHosts hosts((dir.path() / "plain-file" / "known_hosts").string());
  auto refusal = hosts.check("h:1", kFirst);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("cannot pin"), std::string::npos) << *refusal;
}

}  // namespace
}  // namespace dm::term
