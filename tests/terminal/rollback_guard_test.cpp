// The newest accepted bundle is kept per host identity, so neither another port
// nor another name for the same host lowers it, and guards of earlier
// terminals (kept per host folder) still hold.
#include <gtest/gtest.h>

#include <fstream>

#include "terminal/rollback_guard.h"
#include "tests/common/temp_dir.h"

namespace dm::term {
namespace {

namespace fs = std::filesystem;

// Keys filled with one repeated byte are easy to tell apart and have a predictable hexadecimal
// form.
net::SigningPublicKey key(std::uint8_t fill) {
  net::SigningPublicKey k;
  k.fill(fill);
  return k;
}

TEST(RollbackGuardTest, IdentityIsTheCertificateOnTlsElseTheSigningKey) {
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += "ab";
  EXPECT_EQ(hostIdentity("", key(0xAB)), "key-" + hex);
  // With a certificate the signing key plays no part in the identity, and the colon becomes an
  // underscore.
  EXPECT_EQ(hostIdentity("SHA256:00ff", key(0xAB)), "cert-SHA256_00ff");
  EXPECT_NE(hostIdentity("", key(1)), hostIdentity("", key(2)));
}

TEST(RollbackGuardTest, AcceptedVersionFollowsTheIdentityNotTheHostFolderAndOnlyGrows) {
  test::TempDir dir;
  const std::string host = hostIdentity("", key(7));
  RollbackGuard first(dir.path(), host, dir.path() / "127.0.0.1_7341");
  EXPECT_EQ(first.accepted(), 0u);
  EXPECT_TRUE(first.record(9));
  // Recording an older version succeeds but does not lower the mark, which stays at 9.
  EXPECT_TRUE(first.record(4));
  EXPECT_EQ(first.accepted(), 9u);

  struct Case {
    const char* what;
    std::string identity;
    const char* folder;
    std::uint64_t accepted;
  };
  // The first two cases find 9 through the identity although their folders differ. The last two
  // use the very folder the first guard was given and still get 0, so `record` must not leave a
  // mark there that another identity would pick up.
  const Case cases[] = {
      {"same host on another port", host, "127.0.0.1_7342", 9},
      {"same host by another name", host, "localhost_7341", 9},
      {"another signing key at the same address", hostIdentity("", key(8)), "127.0.0.1_7341", 0},
      {"a TLS host at the same address", hostIdentity("SHA256:01", key(7)), "127.0.0.1_7341", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RollbackGuard(dir.path(), c.identity, dir.path() / c.folder).accepted(), c.accepted) << c.what;
  }
}

TEST(RollbackGuardTest, GuardKeptByAnEarlierTerminalInTheHostFolderStillHolds) {
  test::TempDir dir;
  const fs::path folder = dir.path() / "example.org_7341";
  fs::create_directories(folder);
  // This file in the host folder is the earlier form of the guard: a decimal number and a line
  // break.
  std::ofstream(folder / "accepted-bundle") << "12\n";
  RollbackGuard guard(dir.path(), hostIdentity("", key(3)), folder);
  EXPECT_EQ(guard.accepted(), 12u);
  EXPECT_TRUE(guard.record(15));
  // The folder here is unrelated, so 15 can only come from what `record` stored under the
  // identity.
  EXPECT_EQ(RollbackGuard(dir.path(), hostIdentity("", key(3)), dir.path() / "elsewhere_1").accepted(), 15u);
}

}  // namespace
}  // namespace dm::term
