// Two hosts behind HAProxy, sharing one PostgreSQL: HAProxy (TCP mode, PROXY
// protocol v2) spreads the callers over both, each logs in on either host with
// the accounts in the database, every game's result lands in the one results
// table, the host holding the lock keeps the top ten of both, and each host's
// log names the caller's own address, not the relay's.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "common/top_ten_table.h"
#include "tests/e2e/child_process.h"
#include "tests/host/host_process.h"
#include "tests/host/postgres_fixture.h"
#include "tests/host/test_login_key.h"
#include "tests/host/test_terminal.h"

namespace dm::host::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The relay's own address towards the hosts: the only sender they trust, and
// one no caller here uses, so a log line naming it would be the relay's, not the caller's.
constexpr char kRelayAddress[] = "127.0.0.2";

// The first of the usual install paths that this user may execute; an empty string when there is
// none, which SetUp turns into a failure.
std::string haproxyProgram() {
  for (const char* p : {"/usr/sbin/haproxy", "/usr/bin/haproxy", "/usr/local/sbin/haproxy"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  return {};
}

// A loopback port nothing listens on right now.
std::uint16_t freePort() {
  // sin_port stays zero, so bind lets the kernel choose an unused port and getsockname reads the
  // choice back. The socket never listens and is closed before the port number is handed out.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A completed connect is the proof that something listens; no byte is sent before the link is
// closed again.
bool accepts(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

class BehindHaproxy : public WithPostgres {
 protected:
  void SetUp() override {
    WithPostgres::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // setup would go on without a database.
    if (HasFatalFailure()) return;
    ASSERT_FALSE(haproxyProgram().empty()) << "haproxy is not installed: install the haproxy package (./run test does)";
    // The process id keeps test programs that run at the same time apart; remove_all clears what
    // an earlier run with the same id may have left.
    root_ = fs::temp_directory_path() / ("dm-shared-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // An empty config folder keeps a host.conf of the user who runs the tests from changing how
    // these hosts behave.
    fs::create_directories(root_ / "config");
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // Each host gets its own data folder, while accounts and results go to the database at url_.
    for (const char* folder : {"a", "b"}) {
      ToolResult init = runHostTool({"init", "--data", data(folder), "--bundle", DM_BUNDLE_DIR});
      ASSERT_EQ(init.status, 0) << init.out;
    }
    // Each account is added once, to the database and not to a host, so a login on either host
    // finds it. The temporary stream closes at the end of its statement, so the password is on
    // disk before the tool reads the file.
    for (const char* name : {"alice", "bob", "carol", "dave"}) {
      std::string file = (root_ / "pw").string();
      std::ofstream(file) << passwordOf(name) << "\n";
      ToolResult r = runHostTool({"users", "add", name, "--accounts", url_, "--password-file", file});
      ASSERT_EQ(r.status, 0) << r.out;
    }
  }
  void TearDown() override {
    // The relay goes first so that it never points at stopped hosts, and the folder last because
    // the programs keep their data and logs in it.
    relay_.reset();
    for (auto& h : hosts_) h.reset();
    fs::remove_all(root_);
  }

  static std::string passwordOf(const std::string& name) { return name + " plays draw poker"; }
  std::string data(const std::string& folder) const { return (root_ / folder).string(); }

  // Port 0 lets the host take a free port, which startRelay reads through port(). Slot 0 must go
  // with folder "a" and slot 1 with "b": the top ten check derives the folder from the slot.
  void startHost(int i, const std::string& folder) {
    hosts_[i] = std::make_unique<HostProcess>(
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--data", data(folder), "--modules", DM_MODULES_DIR,
                                 "--accounts", url_, "--proxy-protocol", kRelayAddress},
        (root_ / ("host-" + folder + ".log")).string());
    ASSERT_TRUE(hosts_[i]->listening()) << hosts_[i]->log();
  }

  // The port is picked free just before HAProxy binds it; should another
  // program take it in between, HAProxy ends and is started on another.
  void startRelay() {
    // Both hosts must be listening before this runs, since their ports are written into HAProxy's
    // configuration.
    for (int attempt = 0; attempt < 3; ++attempt) {
      port_ = freePort();
      const fs::path config = root_ / "haproxy.cfg";
      // send-proxy-v2 puts the caller's address in front of each link, and source makes HAProxy
      // connect from kRelayAddress, the one sender the hosts were told to accept that header from.
      // With roundrobin, consecutive links alternate between the hosts.
      std::ofstream(config) << "global\n  maxconn 64\n"
                            << "defaults\n  mode tcp\n  timeout connect 5s\n  timeout client 60s\n"
                            << "  timeout server 60s\n"
                            << "frontend callers\n  bind 127.0.0.1:" << port_ << "\n  default_backend hosts\n"
                            << "backend hosts\n  balance roundrobin\n"
                            << "  server a 127.0.0.1:" << hosts_[0]->port() << " send-proxy-v2 source " << kRelayAddress
                            << "\n"
                            << "  server b 127.0.0.1:" << hosts_[1]->port() << " send-proxy-v2 source " << kRelayAddress
                            << "\n";
      // -db keeps HAProxy in the foreground, so relay_ watches the process that serves the port
      // and not a parent that exits at once.
      relay_ = std::make_unique<dm::test::ChildProcess>(
          std::vector<std::string>{haproxyProgram(), "-db", "-f", config.string()},
          std::map<std::string, std::string>{}, root_ / "haproxy");
      // Each attempt has ten seconds. The 50 ms wait both paces the polling and ends the loop
      // early when HAProxy exits, for instance because the port was taken.
      const auto end = std::chrono::steady_clock::now() + 10s;
      // Still running a moment after the port accepts: the port is HAProxy's.
      while (std::chrono::steady_clock::now() < end && !relay_->wait(50ms)) {
        if (accepts(port_) && !relay_->wait(200ms)) return;
      }
    }
    FAIL() << "HAProxy did not start listening: " << relay_->err();
  }

  // One whole game through the relay; the caller's address as the host logged it.
  void playThroughTheRelay(const std::string& user, std::uint16_t score) {
    SCOPED_TRACE(user);
    TestTerminal t(port_);
    ASSERT_TRUE(t.up());
    net::LoginResult login = t.loginAsTold(user, passwordOf(user));
    ASSERT_EQ(login.status, net::LoginStatus::Accepted) << login.text;
    GameStartResult g = t.startGame((root_ / ("cache-" + user)).string());
    ASSERT_TRUE(g.started) << g.failure;
    // The score must be acknowledged before the instance is ended, and the InstanceEnd that comes
    // back is awaited before t closes the link, so the result is not lost to an early hang-up.
    t.sendPlug(g.start.instance, smScore, score);
    ASSERT_EQ(t.nextPlugCode(), smScoreAck);
    t.send(net::InstanceEnd{g.start.instance});
    auto end = t.next();
    ASSERT_TRUE(end && std::holds_alternative<net::InstanceEnd>(*end)) << "the result was not acknowledged";
  }

  fs::path root_;
  std::unique_ptr<HostProcess> hosts_[2];
  std::unique_ptr<dm::test::ChildProcess> relay_;
  std::uint16_t port_ = 0;
};

TEST_F(BehindHaproxy, CallersOfBothHostsShareAccountsResultsAndTheTopTen) {
  startHost(0, "a");
  startHost(1, "b");
  startRelay();
  // The links alternate, so alice and carol meet on one host, bob and dave on the other; which
  // host comes first does not matter. Dave plays last with the lowest score, which the top ten
  // check below relies on.
  const std::pair<const char*, std::uint16_t> games[] = {{"alice", 300}, {"bob", 700}, {"carol", 500}, {"dave", 100}};
  for (const auto& [user, score] : games) playThroughTheRelay(user, score);

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host a" : "host b");
    // Four callers in turn over two hosts make two for each. These waits also come before the
    // search for the relay's address, since its absence means little until the callers have been
    // logged.
    EXPECT_TRUE(hosts_[i]->waitForLog("@127.0.0.1:", 2)) << "fewer than two callers here\n" << hosts_[i]->log();
    EXPECT_TRUE(hosts_[i]->waitForLog(": logged in", 2)) << hosts_[i]->log();
    EXPECT_EQ(hosts_[i]->log().find(std::string("@") + kRelayAddress + ":"), std::string::npos)
        << "a caller was logged under the relay's address\n"
        << hosts_[i]->log();
    EXPECT_EQ(hosts_[i]->log().find(password()), std::string::npos) << hosts_[i]->log();
  }

  ToolResult listed = runHostTool({"results", "--accounts", url_});
  ASSERT_EQ(listed.status, 0) << listed.out;
  // The listing pads the name to 21 columns: "alice" is followed by 16 spaces and then 300.
  // Matching both together ties the score to its player.
  for (const auto& [user, score] : games) {
    EXPECT_NE(
        listed.out.find(std::string(user) + std::string(21 - std::string(user).size(), ' ') + std::to_string(score)),
        std::string::npos)
        << listed.out;
  }
  EXPECT_EQ(count("SELECT count(*) FROM results WHERE kind = 2"), 4);

  // Host b is only assumed when host a has not logged the line yet; the ASSERT that follows
  // confirms the guess.
  const int keeper = hosts_[0]->log().find("top ten: this host keeps") != std::string::npos ? 0 : 1;
  ASSERT_TRUE(hosts_[keeper]->waitForLog("top ten: this host keeps")) << "no host keeps the table";
  EXPECT_EQ(hosts_[1 - keeper]->log().find("top ten: this host keeps"), std::string::npos) << "both keep the table";
  // Place 4 for the lowest score means the other three are already ranked, so the keeper has seen
  // the games of both hosts before its file is read.
  EXPECT_TRUE(hosts_[keeper]->waitForLog("top ten: dave 100, place 4")) << hosts_[keeper]->log();
  TTopTenTable table;
  ASSERT_EQ(table.LoadTopTen(data(keeper == 0 ? "a" : "b") + "/TOPBOARD.DAT"), TopTenLoad::Loaded);
  const std::pair<const char*, std::int32_t> expected[] = {{"bob", 700}, {"carol", 500}, {"alice", 300}, {"dave", 100}};
  for (std::size_t place = 0; place < std::size(expected); ++place) {
    SCOPED_TRACE(place + 1);
    EXPECT_EQ(table.entries[place].Handle(), expected[place].first);
    EXPECT_EQ(table.entries[place].Score(), expected[place].second);
  }
  for (auto& host : hosts_) {
    // The log is searched after stop(), so reports that a sanitizer prints at exit are found too.
    EXPECT_EQ(host->stop(), 0) << host->log();
    EXPECT_EQ(host->log().find("Sanitizer"), std::string::npos) << host->log();
  }
}

// The relay sends consecutive links to the two hosts in turn, so the key is
// registered on one host and signs the other's challenge: keys live with the
// accounts in the database.
TEST_F(BehindHaproxy, AKeyRegisteredThroughOneHostLogsInThroughTheOther) {
  startHost(0, "a");
  startHost(1, "b");
  startRelay();
  const TestKey key;
  {
    // TestTerminal offers the oldest protocol version by default, so the key messages need
    // kKeyLoginVersion asked for. The inner block closes this link before the second one opens.
    TestTerminal t(port_, net::TransportChoice::Auto, net::kKeyLoginVersion);
    ASSERT_TRUE(t.up());
    ASSERT_EQ(t.loginAsTold("alice", passwordOf("alice")).status, net::LoginStatus::Accepted);
    t.send(net::KeyRegister{key.publicKey});
    auto registered = t.next();
    ASSERT_TRUE(registered && std::holds_alternative<net::KeyRegisterResult>(*registered));
    ASSERT_EQ(std::get<net::KeyRegisterResult>(*registered).outcome, net::KeyRegistration::Added);
  }
  TestTerminal t(port_, net::TransportChoice::Auto, net::kKeyLoginVersion);
  ASSERT_TRUE(t.up());
  // This link has sent no password: the user name and public key alone ask for a challenge.
  t.send(net::KeyLoginBegin{"alice", key.publicKey});
  auto challenge = t.next();
  ASSERT_TRUE(challenge && std::holds_alternative<net::KeyChallenge>(*challenge));
  // The signature covers the challenge, the user name and the public key, so the name must be the
  // one sent in KeyLoginBegin.
  t.send(net::KeyLogin{key.sign(std::get<net::KeyChallenge>(*challenge).challenge, "alice")});
  auto result = t.next();
  ASSERT_TRUE(result && std::holds_alternative<net::LoginResult>(*result));
  EXPECT_EQ(std::get<net::LoginResult>(*result).status, net::LoginStatus::Accepted);
  // When the key login went to host b, this waits in vain on host a first and then settles on 1,
  // which the next check confirms.
  const int keyHost = hosts_[0]->waitForLog(": logged in (key)") ? 0 : 1;
  EXPECT_TRUE(hosts_[keyHost]->waitForLog("alice@127.0.0.1:")) << hosts_[keyHost]->log();
  EXPECT_TRUE(hosts_[1 - keyHost]->waitForLog(": logged in (password)")) << "both links went to one host";
  EXPECT_EQ(hosts_[1 - keyHost]->log().find(": logged in (key)"), std::string::npos);
}

TEST_F(BehindHaproxy, AnUnreachableDatabaseIsOneLineAndAFailedStart) {
  // A host parameter that is a path names a socket folder to the PostgreSQL client; this one does
  // not exist, so connecting fails without any server involved. The password is made up so that
  // the checks can look for it in the output.
  const std::string url = "postgresql://drawmaster:not-this-one@/postgres?host=" + (root_ / "nowhere").string();
  ToolResult r = runHostTool({"serve", "--data", data("a"), "--listen", "127.0.0.1:0", "--accounts", url});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("drawmaster-host: cannot reach PostgreSQL at postgresql://drawmaster:***@/postgres?host="),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("not-this-one"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

}  // namespace
}  // namespace dm::host::test
