// What an operator sees of a running host: `status` through the control
// socket, the metrics page, and the notifications a service manager gets.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/host/host_program_fixture.h"

namespace dm::host::test {
namespace {

// The whole answer of a plain HTTP/1.0 GET on loopback.
std::string httpGet(std::uint16_t port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    // A server that stops answering ends the read loop below after five seconds instead of hanging
    // the test.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      // HTTP/1.0 marks the end of the answer by closing the connection, so reading until 0
      // collects headers and body without parsing a length. A timeout gives -1 and ends the loop
      // too, leaving what arrived so far.
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return answer;
}

// The value of one series ("name" or "name{labels}") on a metrics page; -1 when absent.
double sample(const std::string& page, const std::string& series) {
  // The space after the name keeps a longer name from matching, and the match must start a line.
  // In "# HELP name text" the name is also followed by a space, but a space precedes it, so the
  // search moves on to the sample line.
  for (std::size_t at = page.find(series + " "); at != std::string::npos; at = page.find(series + " ", at + 1)) {
    if (at == 0 || page[at - 1] == '\n') return std::stod(page.substr(at + series.size() + 1));
  }
  return -1;
}

// Parsing stops at the first character that is not a digit, so the rest of the log after the port
// does no harm. A missing marker gives 0, which the caller treats as failure.
std::uint16_t portAfter(const std::string& log, const std::string& marker) {
  auto at = log.find(marker);
  return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(log.substr(at + marker.size())));
}

// Tests that read the metrics page must call serveWithMetrics first, since metricsPort_ is 0 until
// then. The status command finds the host through the data directory and works after a plain serve
// as well.
class OperatorView : public HostProgram {
 protected:
  std::string metricsPage() { return httpGet(metricsPort_, "/metrics"); }
  std::string status() {
    ToolResult r = runHostTool({"status", "--data", data()});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  void serveWithMetrics(std::vector<std::string> extra = {}) {
    // Port 0 lets the kernel choose a free port, so parallel runs do not collide. The chosen port
    // is known only from the log, which is why the log line has to be awaited before it is parsed.
    extra.insert(extra.end(), {"--metrics", "127.0.0.1:0"});
    serve(extra);
    ASSERT_TRUE(host_->waitForLog("metrics at http://127.0.0.1:")) << host_->log();
    metricsPort_ = portAfter(host_->log(), "metrics at http://127.0.0.1:");
    ASSERT_NE(metricsPort_, 0) << host_->log();
  }
  std::uint16_t metricsPort_ = 0;
};

TEST_F(OperatorView, StatusAndMetricsFollowACallerThatLogsInAndPlays) {
  serveWithMetrics();
  std::string before = metricsPage();
  ASSERT_NE(before.find("HTTP/1.0 200 OK"), std::string::npos) << before;
  EXPECT_NE(before.find("# TYPE drawmaster_logins_total counter"), std::string::npos) << before;
  EXPECT_EQ(sample(before, "drawmaster_callers_connected"), 0) << before;
  EXPECT_EQ(sample(before, "drawmaster_logins_total{outcome=\"ok\"}"), 0) << before;
  std::string idle = status();
  EXPECT_NE(idle.find("callers 0\n"), std::string::npos) << idle;
  EXPECT_NE(idle.find("workers 1\n"), std::string::npos) << idle;
  EXPECT_NE(idle.find("results today 0\n"), std::string::npos) << idle;

  // This terminal stays connected after its refusal until the test ends. It is therefore the
  // second caller in the counts below and the row shown as "(logging in)".
  TestTerminal refused(host_->port());
  ASSERT_TRUE(refused.up());
  EXPECT_EQ(refused.login("alice", "not her password").status, LoginStatus::Refused);
  auto alice = loggedIn("alice", kAlicePassword);
  std::uint32_t game = playWithScore(*alice, "alice", 42);

  std::string playing = metricsPage();
  EXPECT_EQ(sample(playing, "drawmaster_callers_connected"), 2) << playing;
  EXPECT_EQ(sample(playing, "drawmaster_logins_total{outcome=\"ok\"}"), 1) << playing;
  EXPECT_EQ(sample(playing, "drawmaster_logins_total{outcome=\"refused\"}"), 1) << playing;
  EXPECT_EQ(sample(playing, "drawmaster_games_started_total"), 1) << playing;
  EXPECT_GT(sample(playing, "drawmaster_frames_in_total"), sample(before, "drawmaster_frames_in_total")) << playing;
  EXPECT_GT(sample(playing, "drawmaster_bytes_out_total"), 0) << playing;
  std::string busy = status();
  EXPECT_NE(busy.find("callers 2\n"), std::string::npos) << busy;
  // The leading newline ties the match to the start of a row; the + 1 below then skips it, so that
  // line holds alice's row alone.
  auto row = busy.find("\nalice ");
  ASSERT_NE(row, std::string::npos) << busy;
  std::string line = busy.substr(row + 1, busy.find('\n', row + 1) - row - 1);
  EXPECT_NE(line.find("127.0.0.1"), std::string::npos) << line;
  EXPECT_NE(line.find(" " + std::to_string(game) + " "), std::string::npos) << line;
  EXPECT_NE(busy.find("(logging in)"), std::string::npos) << busy;

  // Ending the game makes the host record the score. The log line is awaited before the page is
  // read again, otherwise the counters could still show the state before the save.
  alice->send(net::InstanceEnd{game});
  ASSERT_TRUE(host_->waitForLog("result recorded")) << host_->log();
  EXPECT_NE(host_->log().find("handle=alice score=42 place=1"), std::string::npos) << host_->log();
  std::string after = metricsPage();
  EXPECT_EQ(sample(after, "drawmaster_games_ended_total"), 1) << after;
  EXPECT_EQ(sample(after, "drawmaster_results_recorded_total"), 1) << after;
  EXPECT_EQ(sample(after, "drawmaster_table_save_seconds_count"), 1) << after;
  // Only a lower bound is checked here, while the table save before it must have happened exactly
  // once.
  EXPECT_GE(sample(after, "drawmaster_journal_commit_seconds_count"), 1) << after;
  EXPECT_NE(status().find("results today 1\n"), std::string::npos);
  EXPECT_NE(httpGet(metricsPort_, "/other").find("404 Not Found"), std::string::npos);

  // Operators grep the log by field.
  std::string log = host_->log();
  EXPECT_NE(log.find(" user=alice peer=127.0.0.1:"), std::string::npos) << log;
  // Walks the complete lines only; text after the last newline may be a line still being written.
  for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = log.substr(at, end - at);
    EXPECT_EQ(line.rfind("time=", 0), 0u) << line;
    EXPECT_NE(line.find(" app=drawmaster-host msg="), std::string::npos) << line;
  }
}

// In a pool, worker 1 answers for every worker: with sixteen links the chance
// that the kernel gives them all to one worker is 2^-15.
TEST_F(OperatorView, InAPoolStatusAndMetricsCoverEveryWorker) {
  // All sixteen links come from the loopback address, so the bound per address is raised well
  // above sixteen.
  serveWithMetrics({"--workers", "2", "--max-callers-per-address", "64"});
  ASSERT_TRUE(host_->waitForLog("with 2 workers")) << host_->log();
  std::vector<std::unique_ptr<TestTerminal>> links;
  for (int k = 0; k < 16; ++k) {
    links.push_back(std::make_unique<TestTerminal>(host_->port()));
    ASSERT_TRUE(links.back()->up());
  }
  // Waits for proof that worker 2 has a caller before asking for the pool's status, since the
  // kernel decides which worker gets a link.
  ASSERT_TRUE(host_->waitForLog("worker=2 msg=\"caller")) << host_->log();
  std::string pool = status();
  EXPECT_NE(pool.find("workers 2\n"), std::string::npos) << pool;
  EXPECT_NE(pool.find("callers 16\n"), std::string::npos) << pool;
  EXPECT_NE(pool.find(" WORKER "), std::string::npos) << pool;
  std::string page = metricsPage();
  // With the worker label in place there is one series per worker, and their sum has to match the
  // links opened.
  const double first = sample(page, "drawmaster_callers_connected{worker=\"1\"}");
  const double second = sample(page, "drawmaster_callers_connected{worker=\"2\"}");
  EXPECT_GT(first, 0) << page;
  EXPECT_GT(second, 0) << page;
  EXPECT_EQ(first + second, 16) << page;
}

TEST_F(OperatorView, BoundsHitAreCountedByTheirSetting) {
  // With both bounds at 1, a single wrong password and a single extra connection are enough to hit
  // each of them once.
  serveWithMetrics({"--login-attempts", "1", "--max-callers-per-address", "1"});
  {
    // The scope ends this connection before alice logs in; while it lasted it would take the only
    // place allowed for the address.
    TestTerminal guesser(host_->port());
    ASSERT_TRUE(guesser.up());
    guesser.send(net::Login{net::LoginMethod::Password, "alice", "a wrong guess"});
    EXPECT_EQ(guesser.down(), "the host says: too many failed logins");
  }
  auto alice = loggedIn("alice", kAlicePassword);
  // Alice still holds that one place, so this connection is the one turned away.
  TestTerminal second(host_->port());
  second.down();
  ASSERT_TRUE(host_->waitForLog("turned away")) << host_->log();
  std::string page = metricsPage();
  EXPECT_EQ(sample(page, "drawmaster_bounds_hit_total{bound=\"login-attempts\"}"), 1) << page;
  EXPECT_EQ(sample(page, "drawmaster_bounds_hit_total{bound=\"connections\"}"), 1) << page;
}

TEST_F(OperatorView, ControlSocketAnswersOnlyTheHostsOwnUser) {
  serve();
  const std::string socketPath = data() + "/control.sock";
  struct stat st {};
  ASSERT_EQ(::stat(socketPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(status().find("uptime "), std::string::npos);
  // Only root can switch to another user. For anyone else the file mode and the answer to the own
  // user have been checked by now, and the rest is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "answering another user needs root to be that user";
  // Even when the socket file is opened up, the peer's uid is checked.
  ::chmod(socketPath.c_str(), 0666);
  ::chmod(data().c_str(), 0755);
  pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group. The child leaves through _exit throughout, so it never runs the parent's fixture
    // cleanup or test reporting.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(4);
    // The host may close before reading: no SIGPIPE, only a failed send.
    ssize_t sent = ::send(fd, "status\n", 7, MSG_NOSIGNAL);
    // Exit code 1 needs both a full send and at least one byte of answer. A failed send or a
    // closed connection gives 0, the refusal the parent expects.
    char c;
    ::_exit(sent == 7 && ::read(fd, &c, 1) > 0 ? 1 : 0);
  }
  // The parent turns the exit code into a test result, because expectations failing inside the
  // child would not reach this process.
  int exitStatus = -1;
  ::waitpid(child, &exitStatus, 0);
  ASSERT_TRUE(WIFEXITED(exitStatus));
  EXPECT_EQ(WEXITSTATUS(exitStatus), 0) << "1: another user got an answer; 4: it could not connect";
  EXPECT_TRUE(host_->waitForLog("control socket: user 65534 refused")) << host_->log();
}

TEST_F(OperatorView, StatusWithoutAHostSaysSo) {
  ToolResult r = runHostTool({"status", "--data", data()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("is 'drawmaster-host serve' running"), std::string::npos) << r.out;
}

// The service manager's side of Type=notify: a datagram socket named by NOTIFY_SOCKET.
TEST_F(OperatorView, ServiceManagerHearsReadyWatchdogAndStopping) {
  const std::string path = (root_ / "notify.sock").string();
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  // The socket must be bound before the host starts, or the first message would have nowhere to
  // go.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  timeval wait{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
  ::setenv("WATCHDOG_USEC", "200000", 1);
  // The host takes both variables from the environment it is started with, so they are set just
  // before and removed right after, keeping them away from later tests. 200000 microseconds is a
  // watchdog limit of 0.2 s.
  serve();
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("WATCHDOG_USEC");
  // On a datagram socket one recv returns one whole message. An empty string means that nothing
  // came within ten seconds.
  auto receive = [&] {
    char buffer[512];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  };
  EXPECT_EQ(receive(), "READY=1\nSTATUS=listening on 127.0.0.1:" + std::to_string(host_->port()));
  EXPECT_EQ(receive(), "WATCHDOG=1");
  EXPECT_EQ(receive(), "WATCHDOG=1");
  EXPECT_EQ(host_->stop(), 0);
  std::string last;
  // Watchdog messages sent before the stop may still be queued, so they are skipped until the
  // first different message or a timeout.
  for (std::string m = receive(); !m.empty(); m = receive()) {
    last = m;
    if (m != "WATCHDOG=1") break;
  }
  EXPECT_EQ(last, "STOPPING=1");
  ::close(fd);
}

}  // namespace
}  // namespace dm::host::test
