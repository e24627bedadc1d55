// Faults with the real host on loopback: a caller that dies mid-game, a wrong
// password, tampered cache files, a manifest signed by another key, a bad
// frame from a caller, a changed certificate, and the terminal's own errors.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/project_version.h"
#include "net/manifest.h"
#include "net/sha256.h"
#include "tests/e2e/fake_host.h"
#include "tests/e2e/loopback_world.h"
#include "tests/net/raw_client.h"

namespace dm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The refusal is expected on the final line, since progress and notices may come before it. Empty
// text gives an empty string, so a terminal that printed nothing fails the comparison instead of
// reading past the end of an empty vector.
std::string lastLine(const std::string& text) {
  auto lines = linesOf(text);
  return lines.empty() ? std::string() : lines.back();
}

// Changes one bit in place and keeps the file's size, so only a check of the contents can notice
// it. 0x00 becomes 0x40, and a second flip at the same offset restores the byte. The offset must
// lie inside the file: past the end the read fails, and the stream then refuses the write too.
void flipByte(const fs::path& file, std::size_t at) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(static_cast<std::streamoff>(at));
  char c = 0;
  f.get(c);
  // The read moved the position on by one, so this goes back to the same byte. A seek is also
  // required between reading from and writing to one file stream.
  f.seekp(static_cast<std::streamoff>(at));
  f.put(static_cast<char>(c ^ 0x40));
}

// Each test gets a world of its own with the host already running. Tests that must choose the
// listening address, or that need no host, build a LoopbackWorld themselves instead.
class LoopbackFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.prepareHost();
    world.startHost();
  }
  LoopbackWorld world;
};

TEST_F(LoopbackFaultTest, CallerKilledMidGameKeepsItsLastScoreAndTheOtherPlaysOn) {
  // alice sends her score with the Exit box open, then dies before OK, once
  // the host has it. She plays at once: the host's answer to her game's
  // announcement may come only while her Exit box opens.
  auto alice = world.terminal("alice",
                              "wait game\nclick DealOrDraw\nclick DealOrDraw\nadvance 3000\nprint credits\n"
                              "confirm hold\nclick btnQuit\n");
  // The script stops at its pause until it is told to go on, so bob is in a game when alice dies
  // and plays all his cards afterwards.
  auto bob = world.terminal("bob", std::string("wait game\nsay in-game\npause\n") + kFullGameScript);
  ASSERT_TRUE(alice->waitForLine("holding", kTerminalPatience)) << alice->err();
  ASSERT_TRUE(bob->waitForLine("in-game", kTerminalPatience)) << bob->err();
  // Her script prints the credits before it clicks Exit, so once "holding" has appeared the number
  // is already in her output.
  const int aliceCredits = printedCredits(alice->out());
  // The kill must wait for this line. Killed earlier, alice might leave the host without a score
  // to record, and the test would fail or pass by timing alone.
  ASSERT_TRUE(
      world.waitForHostLine("alice", "the game reports a score of " + std::to_string(aliceCredits) + " credits", 10s))
      << world.hostLog() << alice->err();
  // SIGKILL cannot be caught, so the terminal gets no chance to end the game or close the link in
  // an orderly way. The host has to record the score from what it already received.
  alice->kill(SIGKILL);
  alice->wait(10s);

  ASSERT_TRUE(world.waitForTopTenEntry("alice", 10s)) << world.hostLog();
  EXPECT_EQ(scoreOf(world.topTen(), "alice"), aliceCredits);
  bob->tell("go");
  ASSERT_EQ(bob->wait(kTerminalPatience), 0) << bob->err();
  ASSERT_TRUE(world.waitForTopTenEntry("bob", 5s));
  EXPECT_EQ(scoreOf(world.topTen(), "bob"), printedCredits(bob->out()));
}

TEST_F(LoopbackFaultTest, WrongPasswordIsRefusedInOneLine) {
  std::ofstream(world.root() / "wrong.password") << "not-alices-password\n";
  std::string err;
  EXPECT_EQ(world.runTerminal("alice", "wait game\n", {"--password-file", (world.root() / "wrong.password").string()},
                              nullptr, &err),
            1);
  // Compared as a whole line, not searched for a part, so added detail about which of the two was
  // wrong would fail here.
  EXPECT_EQ(lastLine(err), "drawmaster: login refused: wrong user name or password") << err;
  // No module in the cache shows that the refused login led to no delivery.
  EXPECT_FALSE(fs::exists(world.cacheOf("alice") / "dealdesk.dll"));
}

TEST_F(LoopbackFaultTest, TamperedCachedModuleAndSoundAreRefusedThenFetchedAfresh) {
  // A first complete run fills the cache with good files, which the flips below then damage.
  ASSERT_EQ(world.runTerminal("alice", "wait game\nquit\n"), 0);
  const fs::path cache = world.cacheOf("alice");
  flipByte(cache / "dealdesk.dll", 4096);
  flipByte(cache / "cpvp3.wav", 100);

  std::string err;
  // Exit status 0 from a full game shows that damage in the cache costs only a new download and
  // does not end the session.
  ASSERT_EQ(world.runTerminal("alice", kFullGameScript, {}, nullptr, &err), 0) << err;
  EXPECT_NE(err.find("cached dealdesk.dll does not match the signed manifest: fetching it afresh"), std::string::npos)
      << err;
  EXPECT_NE(err.find("cached cpvp3.wav does not match the signed manifest: fetching it afresh"), std::string::npos);
  EXPECT_NE(err.find("client files delivered"), std::string::npos);
  // Comparing with the host's own files proves that the flipped copies were replaced, not merely
  // reported.
  for (const char* name : {"dealdesk.dll", "cpvp3.wav"}) {
    const fs::path hosts = fs::path(world.dataDir()) / name;
    EXPECT_EQ(net::sha256Of(readBytes(cache / name)), net::sha256Of(readBytes(hosts))) << name;
  }
}

// A link in place of a cached file never loads (only regular files do), so it
// must not count as current either: it is fetched afresh and replaced.
TEST_F(LoopbackFaultTest, SymlinkedCachedModuleIsReplacedByAFreshDownload) {
  ASSERT_EQ(world.runTerminal("alice", "wait game\nquit\n"), 0);
  const fs::path cache = world.cacheOf("alice");
  const fs::path moved = world.root() / "moved-dealdesk.dll";
  // The link leads to the very bytes that were delivered, so a check of the hash alone would
  // accept it. Only the kind of file differs.
  fs::rename(cache / "dealdesk.dll", moved);
  fs::create_symlink(moved, cache / "dealdesk.dll");

  std::string err;
  ASSERT_EQ(world.runTerminal("alice", kFullGameScript, {}, nullptr, &err), 0) << err;
  EXPECT_NE(err.find("cached dealdesk.dll is no regular file: fetching it afresh"), std::string::npos) << err;
  // symlink_status looks at the entry itself. A check that follows links would call the old link a
  // regular file and prove nothing.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache / "dealdesk.dll")));
  EXPECT_EQ(net::sha256Of(readBytes(cache / "dealdesk.dll")), net::sha256Of(readBytes(moved)));
}

// The manifest keeps its bytes and only its signature is replaced, so the key is the one thing
// that can cause the refusal. The second run differs from the first only in naming that key as
// trusted.
TEST_F(LoopbackFaultTest, ManifestSignedByAnotherKeyIsRefusedUnlessThatKeyIsTrusted) {
  const auto other = net::makeSigningKeyPair();
  const net::Bytes manifest = readBytes(fs::path(world.dataDir()) / "dealdesk.manifest");
  const net::Bytes signature = net::signManifest(manifest, other.secretKey);
  // The host is already running at this point, so the test depends on it serving the signature as
  // it stands on disk after this write.
  std::ofstream(fs::path(world.dataDir()) / "dealdesk.manifest.sig", std::ios::binary)
      .write(reinterpret_cast<const char*>(signature.data()), static_cast<std::streamsize>(signature.size()));

  std::string err;
  EXPECT_EQ(world.runTerminal("alice", "wait game\nquit\n", {}, nullptr, &err), 1);
  EXPECT_NE(lastLine(err).find("bad signature"), std::string::npos) << err;
  // The refusal comes before any file is delivered, so the cache holds no module.
  EXPECT_FALSE(fs::exists(world.cacheOf("alice") / "dealdesk.dll"));

  const std::string key = net::toHex(net::ByteView(other.publicKey.data(), other.publicKey.size()));
  EXPECT_EQ(world.runTerminal("alice", "wait game\nquit\n", {"--trusted-key", key}, nullptr, &err), 0) << err;
}

// The guard is kept per host identity; one kept by an earlier terminal in the
// host's cache folder still holds.
TEST_F(LoopbackFaultTest, OlderBundleThanOneAcceptedIsRefused) {
  ASSERT_EQ(world.runTerminal("alice", "wait game\nquit\n"), 0);
  const fs::path identities = world.cacheOf("alice").parent_path() / "accepted";
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(identities)) kept.push_back(entry.path());
  // One host was visited, so there is one identity file. The rest of the test takes its path and
  // its number from here.
  ASSERT_EQ(kept.size(), 1u);
  // A search backwards that may only start at position 0 finds the text only as a prefix, so a
  // result of 0 means the name begins with "key-".
  EXPECT_EQ(kept[0].filename().string().rfind("key-", 0), 0u) << "a loopback link has no certificate";
  EXPECT_FALSE(fs::exists(world.cacheOf("alice") / "accepted-bundle")) << "the old store is read, not written";
  unsigned long long accepted = 0;
  ASSERT_TRUE(std::ifstream(kept[0]) >> accepted);

  // Each store is tried alone. With 7 accepted, for example, the store is made to say 8, so the
  // host's unchanged bundle 7 is now too old. Removing the identity file first leaves the older
  // store as the only source in the second pass; in the first pass the file is simply written
  // again. Removing a path that does not exist is no error.
  for (const fs::path& store : {kept[0], world.cacheOf("alice") / "accepted-bundle"}) {
    fs::remove(kept[0]);
    std::ofstream(store) << accepted + 1 << "\n";
    std::string err;
    EXPECT_EQ(world.runTerminal("alice", "wait game\nquit\n", {}, nullptr, &err), 1) << store;
    EXPECT_NE(lastLine(err).find("older than bundle " + std::to_string(accepted + 1)), std::string::npos) << err;
    fs::remove(store);
  }
}

TEST_F(LoopbackFaultTest, MalformedFrameFromACallerClosesOnlyThatLink) {
  auto bob = world.terminal("bob", std::string("wait game\nsay in-game\npause\n") + kFullGameScript);
  ASSERT_TRUE(bob->waitForLine("in-game", kTerminalPatience)) << bob->err();
  {
    net::test::RawClient raw(world.port());
    // The frame is a type byte, a four-byte length with the lowest byte first, and the body: type
    // 0xEE, length 1, one zero byte. It is complete, so the host has nothing more to wait for and
    // must judge the type.
    raw.write(net::Bytes{0xEE, 1, 0, 0, 0, 0});
    EXPECT_TRUE(raw.closedByPeer());
  }
  // Only now does bob play on, so his whole score is made and recorded after the bad link was
  // closed.
  bob->tell("go");
  ASSERT_EQ(bob->wait(kTerminalPatience), 0) << bob->err();
  EXPECT_TRUE(world.waitForTopTenEntry("bob", 5s));
}

// Binding to port 0 lets the system pick an unused port, and getsockname reads back which one. The
// socket is closed again so that a host can listen there, or so that a connection to it is
// refused.
std::uint16_t freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  // The address holds the port in network byte order, so it is turned round before it is printed
  // or compared.
  return ntohs(a.sin_port);
}

// The host must come back on the same address after its restart, because the pin belongs to the
// address. The port is therefore chosen once here and passed to both starts.
TEST(LoopbackTlsTest, ChangedCertificateIsRefusedAfterTheFirstPin) {
  LoopbackWorld world;
  world.prepareHost();
  const std::string listen = "127.0.0.1:" + std::to_string(freePort());
  world.startHost(listen);
  std::string err;
  ASSERT_EQ(world.runTerminal("alice", "wait game\nquit\n", {"--transport", "tls"}, nullptr, &err), 0) << err;
  EXPECT_NE(err.find("(TLS, SHA256:"), std::string::npos) << err;
  const fs::path knownHosts = world.root() / "alice" / "config" / "drawmaster" / "known_hosts";
  ASSERT_TRUE(fs::exists(knownHosts));

  // The same certificate again is fine; a new one on the same address is not.
  ASSERT_EQ(world.runTerminal("alice", "wait game\nquit\n", {"--transport", "tls"}, nullptr, &err), 0) << err;
  world.stopHost();
  // Without its tls folder the host has no certificate left, so the init below makes a new one.
  // The rest of the data folder stays as it was.
  fs::remove_all(fs::path(world.dataDir()) / "tls");
  ASSERT_EQ(world.run({DM_HOST_PROGRAM, "init", "--data", world.dataDir()}, "host"), 0);
  world.startHost(listen);
  EXPECT_EQ(world.runTerminal("alice", "wait game\nquit\n", {"--transport", "tls"}, nullptr, &err), 1);
  EXPECT_NE(lastLine(err).find("the certificate of " + listen + " has changed"), std::string::npos) << err;
}

// A status of 2 goes with a command line that cannot be understood, and 1 with a valid command
// that could not be carried out.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  const char* line;  // a part of the one line on stderr
  int status;
};

class TerminalErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TerminalErrorTest, OneClearLineAndNonZeroExit) {
  LoopbackWorld world;
  world.writePasswordFile("alice");
  std::vector<std::string> argv = {DM_TERMINAL_PROGRAM};
  // The table of cases is built before any test has a world, so it cannot hold the path of a
  // password file. The word PASSWORD stands in its place until here.
  for (const auto& a : GetParam().args) argv.push_back(a == "PASSWORD" ? world.passwordFile("alice") : a);
  std::string out, err;
  EXPECT_EQ(world.run(argv, "alice", &out, &err, GetParam().env), GetParam().status) << err;
  auto lines = linesOf(err);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(GetParam().line), std::string::npos) << err;
}

// No case needs a host. The first uses a port that was just released, so nothing should answer
// there, and names under .invalid are reserved never to resolve. The cases on port 1 expect a
// complaint about the display or the password, so those checks must come before the connection is
// tried.
const ErrorCase kErrors[] = {
    {"RefusedConnection",
     {"connect", "127.0.0.1:" + std::to_string(freePort()), "--user", "alice", "--password-file", "PASSWORD"},
     {},
     "connection refused",
     1},
    {"UnknownHost",
     {"connect", "no-such-host.invalid", "--user", "alice", "--password-file", "PASSWORD"},
     {},
     "unknown host no-such-host.invalid",
     1},
    {"NoDisplay",
     {"connect", "127.0.0.1:1", "--user", "alice", "--password-file", "PASSWORD"},
     {{"DM_UI_BACKEND", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
     "drawmaster: no display: set DISPLAY or run under a virtual X server",
     1},
    {"NoPasswordAnywhere",
     {"connect", "127.0.0.1:1", "--user", "alice", "--password-file", "/nonexistent/password"},
     {},
     "cannot read the password file /nonexistent/password",
     1},
    {"UnknownOption", {"connect", "h", "--colour", "red"}, {}, "unknown option --colour", 2},
    {"BadPort", {"connect", "h:99999"}, {}, "'99999' is not a port number", 2},
    {"UnknownCommand", {"dance"}, {}, "unknown command 'dance': the commands are connect and play", 2},
    {"PlayWithoutHostProgram",
     {"play", "--host-program", "/nonexistent/drawmaster-host"},
     {},
     "--host-program /nonexistent/drawmaster-host is not an executable file",
     1},
};

TEST(TerminalCommandLine, VersionComesFromTheProjectAndTheTestHookIsNotInTheHelp) {
  LoopbackWorld world;
  std::string out, err;
  EXPECT_EQ(world.run({DM_TERMINAL_PROGRAM, "--version"}, "alice", &out, &err), 0) << err;
  // The whole output is compared, so any extra line or word fails. The version is joined to the
  // text when the test is compiled.
  EXPECT_EQ(out, "drawmaster " DM_PROJECT_VERSION "\n");
  EXPECT_EQ(world.run({DM_TERMINAL_PROGRAM, "--help"}, "alice", &out, &err), 0) << err;
  EXPECT_EQ(out.find("--script"), std::string::npos) << out;
  EXPECT_NE(out.find("--user NAME"), std::string::npos) << out;
}

struct LibraryCase {
  const char* name;
  const char* library;  // what lies beside the program in the library's place; nullptr for nothing
  const char* reason;   // a part of the loader's reason
};

class SessionLibraryTest : public ::testing::TestWithParam<LibraryCase> {};

// A copy of the program in a folder of its own looks for its session library
// in ../lib from there, as the installed one does in its private library folder.
TEST_P(SessionLibraryTest, MissingOrBrokenIsOneLineAndExitOne) {
  LoopbackWorld world;
  world.writePasswordFile("alice");
  const fs::path bin = world.root() / "bin";
  const fs::path lib = world.root() / "lib";
  fs::create_directories(bin);
  fs::create_directories(lib);
  // The program is copied, not linked, so that its own folder is the new bin and ../lib leads to
  // the folder this test controls.
  fs::copy_file(DM_TERMINAL_PROGRAM, bin / "drawmaster");
  // A string must not be made from a null pointer, so the missing library becomes an empty name,
  // which then matches neither branch below.
  const std::string library = GetParam().library ? GetParam().library : "";
  if (library == "text") {
    std::ofstream(lib / "libdrawmaster-link.so") << std::string(200, '#') << " not a library\n";
  } else if (!library.empty()) {
    fs::copy_file(library, lib / "libdrawmaster-link.so");
  }
  std::string err;
  EXPECT_EQ(world.run({(bin / "drawmaster").string(), "connect", "127.0.0.1:1", "--user", "alice", "--password-file",
                       world.passwordFile("alice")},
                      "alice", nullptr, &err),
            1)
      << err;
  auto lines = linesOf(err);
  ASSERT_EQ(lines.size(), 1u) << err;
  // The message names the resolved path. Only the folder is resolved, because canonical fails on a
  // path that does not exist, and in the first case the library is missing.
  const std::string path = (fs::canonical(lib) / "libdrawmaster-link.so").string();
  EXPECT_NE(lines[0].find("drawmaster: cannot load the terminal's session library " + path + " ("), std::string::npos)
      << err;
  EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << err;
  EXPECT_NE(lines[0].find("): reinstall drawmaster"), std::string::npos) << err;
}

// The cases fail at successive stages: no file to open, a file that is not in the ELF format, and
// a real library that loads but lacks the function looked up, which the reason then names.
const LibraryCase kLibraries[] = {
    {"Missing", nullptr, "No such file"},
    {"NotALibrary", "text", "invalid ELF header"},
    {"WithoutTheEntryPoint", DM_PLATFORM_LIBRARY, "dm_term_run_link"},
};

INSTANTIATE_TEST_SUITE_P(Libraries, SessionLibraryTest, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Errors, TerminalErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dm::test
