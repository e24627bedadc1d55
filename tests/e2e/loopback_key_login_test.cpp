// Key logins between the real host and real terminals on loopback: the key a
// terminal registers after a password login, the logins that then need no
// password, the operator's revocation, an older host, and key files the
// terminal must not trust.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/loopback_world.h"

namespace dm::test {
namespace {

namespace fs = std::filesystem;

// The exit question is answered in advance by confirm ok, because the click on btnQuit is what
// raises it.
constexpr const char* kQuickGame = "wait game\nconfirm ok\nclick btnQuit\nwait gameover\n";

class LoopbackKeyLogin : public ::testing::Test {
 protected:
  // Accounts have to exist before the host serves. Both calls throw on failure, which ends the
  // test there.
  void SetUp() override {
    world.prepareHost();
    world.startHost();
  }

  // Follows the XDG_DATA_HOME that environmentOf() gives `who`, so each user's key outlasts the
  // single runs of their terminal.
  fs::path keyFile(const std::string& who) const { return world.root() / who / "data" / "drawmaster" / "login.key"; }

  // The terminal with no password to give: only its key can log it in.
  int runWithoutPassword(const std::string& who, std::string* err, const std::vector<std::string>& extra = {}) {
    const fs::path script = world.root() / (who + "-keyonly.script");
    std::ofstream(script) << kQuickGame;
    std::vector<std::string> argv{
        DM_TERMINAL_PROGRAM, "connect",      "127.0.0.1:" + std::to_string(world.port()), "--user", who,
        "--script",          script.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return world.run(argv, who, nullptr, err);
  }

  // Works on the data folder the running host serves from. Output and error come back joined, so a
  // test can look for a message without knowing its stream; `extra` can add an action such as
  // --revoke.
  std::string keysOf(const std::string& who, const std::vector<std::string>& extra = {}, int* status = nullptr) {
    std::vector<std::string> argv{DM_HOST_PROGRAM, "users", "keys", who, "--data", world.dataDir()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string out, err;
    int s = world.run(argv, "host", &out, &err);
    if (status) *status = s;
    return out + err;
  }

  // The password login that registers `who`'s key; its fingerprint.
  std::string registerKey(const std::string& who, const std::vector<std::string>& extra = {}) {
    std::string err;
    EXPECT_EQ(world.runTerminal(who, kQuickGame, extra, nullptr, &err), 0) << err << world.hostLog();
    EXPECT_NE(err.find("is registered with 127.0.0.1:" + std::to_string(world.port())), std::string::npos) << err;
    const std::string listed = keysOf(who);
    // The listing starts with the fingerprint, so this takes the text up to the first space. With
    // several keys that is the first one listed; with no space the whole text comes back.
    return listed.substr(0, listed.find(' '));
  }

  LoopbackWorld world;
};

TEST_F(LoopbackKeyLogin, APasswordLoginRegistersTheKeyAndLaterLoginsNeedNoPassword) {
  const std::string fingerprint = registerKey("alice");
  // Searching backwards from position 0 can match only at the start, so an error message in place
  // of a listing stops the test here.
  ASSERT_EQ(fingerprint.rfind("SHA256:", 0), 0u) << fingerprint;
  struct stat st {};
  // lstat() looks at the path itself, so a symbolic link could not pass on its target's mode. The
  // mask below drops the file type bits.
  ASSERT_EQ(::lstat(keyFile("alice").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(world.hostLog().find("login key " + fingerprint + " registered"), std::string::npos) << world.hostLog();
  EXPECT_NE(keysOf("alice").find("last used never"), std::string::npos);

  std::string err;
  ASSERT_EQ(runWithoutPassword("alice", &err), 0) << err << world.hostLog();
  EXPECT_NE(err.find("logged in as alice with this terminal's key"), std::string::npos) << err;
  EXPECT_NE(world.hostLog().find("logged in (key)"), std::string::npos) << world.hostLog();
  const std::string listed = keysOf("alice");
  EXPECT_EQ(listed.find("last used never"), std::string::npos) << listed;
  EXPECT_NE(listed.find("last used 20"), std::string::npos) << listed;
}

// Over TLS the terminal signs the certificate it pinned, and the host checks
// it against its own.
TEST_F(LoopbackKeyLogin, AKeyLoginOverTlsSignsThePinnedCertificate) {
  registerKey("alice", {"--transport", "tls"});
  std::string err;
  ASSERT_EQ(runWithoutPassword("alice", &err, {"--transport", "tls"}), 0) << err << world.hostLog();
  EXPECT_NE(err.find("(TLS, SHA256:"), std::string::npos) << err;
  EXPECT_NE(err.find("logged in as alice with this terminal's key"), std::string::npos) << err;
}

TEST_F(LoopbackKeyLogin, ARevokedKeyIsRefusedAndThePasswordRegistersItAgain) {
  const std::string fingerprint = registerKey("bob");
  int status = -1;
  EXPECT_NE(keysOf("bob", {"--revoke", fingerprint}, &status).find("revoked"), std::string::npos);
  EXPECT_EQ(status, 0);

  std::string err;
  // A status of 1 also shows that the terminal gave up by itself, since run() returns -1 when its
  // wait runs out.
  EXPECT_EQ(runWithoutPassword("bob", &err), 1) << err;
  EXPECT_NE(err.find("login refused: the host does not take this key for that account; log in with the password "
                     "once more"),
            std::string::npos)
      << err;
  EXPECT_NE(world.hostLog().find("the account holds no key " + fingerprint), std::string::npos) << world.hostLog();

  // With the password at hand, a refused key is followed by the password.
  EXPECT_EQ(registerKey("bob"), fingerprint);
  // The registration just above put the key back, so it has to be revoked again before the
  // fallback can be seen.
  keysOf("bob", {"--revoke", fingerprint});
  // One run covers the whole fallback: key refused, password taken, key registered again. `err` is
  // overwritten by each run, so the messages below are this run's.
  ASSERT_EQ(world.runTerminal("bob", kQuickGame, {}, nullptr, &err), 0) << err;
  EXPECT_NE(err.find("the host did not take this terminal's key (the host does not take this key for that account): "
                     "logging in with the password"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("is registered with"), std::string::npos) << err;
}

TEST_F(LoopbackKeyLogin, WithKeyLoginOffTheTerminalKeepsToThePassword) {
  std::string err;
  ASSERT_EQ(world.runTerminal("carol", kQuickGame, {"--key-login", "off"}, nullptr, &err), 0) << err;
  EXPECT_FALSE(fs::exists(keyFile("carol"))) << err;
  EXPECT_NE(keysOf("carol").find("'carol' has no login keys"), std::string::npos);

  // A key registered before is not used either.
  registerKey("carol");
  ASSERT_EQ(world.runTerminal("carol", kQuickGame, {"--key-login", "off"}, nullptr, &err), 0) << err;
  // The line break matters: a key login prints more text after the name and would match a search
  // without it.
  EXPECT_NE(err.find("logged in as carol\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("with this terminal's key"), std::string::npos) << err;
}

TEST_F(LoopbackKeyLogin, AnOlderHostGetsThePassword) {
  // The key must be registered while the host still has key logins; otherwise the terminal would
  // have no key to be turned away with.
  registerKey("carol");
  world.stopHost();
  // stopHost() leaves the port number in place, so the restarted host takes the same address and
  // data folder, and the terminal meets a host it already has a key for.
  world.startHost("127.0.0.1:" + std::to_string(world.port()), {"--speak-protocol", "2"});

  std::string err;
  EXPECT_EQ(runWithoutPassword("carol", &err), 1) << err;
  EXPECT_NE(err.find("which has no key logins"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot log in with this terminal's key: give the password"), std::string::npos) << err;
  ASSERT_EQ(world.runTerminal("carol", kQuickGame, {}, nullptr, &err), 0) << err << world.hostLog();
  EXPECT_NE(err.find("connecting again with version 2"), std::string::npos) << err;
  EXPECT_NE(err.find("logged in as carol\n"), std::string::npos) << err;
}

TEST_F(LoopbackKeyLogin, AKeyFileOthersCouldUseIsRefused) {
  registerKey("alice");
  const fs::path key = keyFile("alice");
  const fs::path kept = key.string() + ".kept";
  fs::copy_file(key, kept);
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* line;
  } cases[] = {
      {"readable by others", [&] { fs::permissions(key, fs::perms(0644)); },
       "can be read by others (mode 644): refused"},
      {"a symbolic link",
       [&] {
         fs::remove(key);
         fs::create_symlink(kept, key);
       },
       "is a symbolic link: refused"},
  };
  // The checks in the loop are EXPECTs, so a failed one still reaches the restoring steps and the
  // next case starts from a good key file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    std::string err;
    EXPECT_EQ(runWithoutPassword("alice", &err), 1) << err;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    // With the password the game goes on, and the key stays refused.
    EXPECT_EQ(world.runTerminal("alice", kQuickGame, {}, nullptr, &err), 0) << err;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_EQ(err.find("with this terminal's key"), std::string::npos) << err;
    // Removes the link itself, not the copy it points to. copy_file() fails on an existing target,
    // so the removal comes first; the mode is set last, whatever mode the copy received.
    fs::remove(key);
    fs::copy_file(kept, key);
    fs::permissions(key, fs::perms(0600));
  }
}

}  // namespace
}  // namespace dm::test
