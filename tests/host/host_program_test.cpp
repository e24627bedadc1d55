// drawmaster-host as a program: started as a child process on loopback and
// driven by a test terminal built on dm_net.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "common/top_ten_table.h"
#include "platform/res/dialog_template.h"
#include "tests/host/host_program_fixture.h"
#include "tests/net/raw_client.h"

namespace dm::host::test {
namespace {

// A refusal leaves the link open, so one terminal makes all three tries. The unknown name comes
// with a password that is right for alice, and the answer must still be a refusal.
TEST_F(HostProgram, PasswordLoginAcceptsTheRightOneOnly) {
  serve();
  TestTerminal t(host_->port());
  ASSERT_TRUE(t.up());
  net::LoginResult wrong = t.loginAsTold("alice", "not her password");
  EXPECT_EQ(wrong.status, LoginStatus::Refused);
  EXPECT_EQ(wrong.text, "wrong user name or password");
  net::LoginResult nobody = t.loginAsTold("mallory", kAlicePassword);
  EXPECT_EQ(nobody.status, LoginStatus::Refused);
  net::LoginResult right = t.loginAsTold("alice", kAlicePassword);
  EXPECT_EQ(right.status, LoginStatus::Accepted);
  EXPECT_EQ(right.text, "alice");
  std::string log = host_->log();
  EXPECT_NE(log.find("login refused (password) for 'alice'"), std::string::npos) << log;
  EXPECT_NE(log.find("alice@127.0.0.1"), std::string::npos) << log;
  // The log may name the account and the address, but neither the right password nor the wrong one
  // may appear in it, since a mistyped password is often close to the real one.
  EXPECT_EQ(log.find(kAlicePassword), std::string::npos) << "the log shows a password";
  EXPECT_EQ(log.find("not her password"), std::string::npos) << "the log shows a password";
}

// With a limit of 2, the first refusal leaves the link up and the second one ends it. The second
// login's result is not looked at; what counts is the reason given when the link closes.
TEST_F(HostProgram, TooManyRefusalsCloseTheLink) {
  serve({"--login-attempts", "2"});
  TestTerminal t(host_->port());
  ASSERT_TRUE(t.up());
  EXPECT_EQ(t.loginAsTold("alice", "guess one").status, LoginStatus::Refused);
  t.loginAsTold("alice", "guess two");
  EXPECT_EQ(t.down(), "the host says: too many failed logins");
}

// The file holds the token on its first line and the user name on its second. Mode 600 is needed,
// because the host refuses to start with a token file that others can read.
TEST_F(HostProgram, OneTimeTokenLogsInOnceAndItsFileIsGone) {
  std::string token = "0123456789abcdef0123456789abcdef-token";
  std::string file = (root_ / "token").string();
  std::ofstream(file) << token << "\nlocal player\n";
  ::chmod(file.c_str(), 0600);
  serve({"--token-file", file});
  // serve() returns once the host listens, so the file must have been read and removed before that
  // point.
  EXPECT_FALSE(fs::exists(file));
  {
    // The wrong token is tried first: a failed try must not use up the real token, which then
    // still works on the same link.
    TestTerminal t(host_->port());
    ASSERT_TRUE(t.up());
    EXPECT_EQ(t.loginAsTold("local player", "wrong token of enough length!!!!!", net::LoginMethod::Token).status,
              LoginStatus::Refused);
    net::LoginResult r = t.loginAsTold("local player", token, net::LoginMethod::Token);
    EXPECT_EQ(r.status, LoginStatus::Accepted);
    EXPECT_EQ(r.text, "local player");
  }
  // A new link shows that the token itself is spent for the whole host, not just for the
  // connection that used it.
  TestTerminal again(host_->port());
  ASSERT_TRUE(again.up());
  EXPECT_EQ(again.loginAsTold("local player", token, net::LoginMethod::Token).status, LoginStatus::Refused);
  EXPECT_EQ(host_->log().find(token), std::string::npos) << "the log shows the token";
}

// The host is expected to end by itself with status 1, so this uses runHostTool(), which collects
// the output and exit status; serve() would fail on its check that the host listens.
TEST_F(HostProgram, TokenFileOthersCanReadIsRefused) {
  std::string file = (root_ / "token").string();
  std::ofstream(file) << std::string(40, 'x') << "\nme\n";
  ::chmod(file.c_str(), 0644);
  ToolResult r = runHostTool(
      {"serve", "--listen", "127.0.0.1:0", "--data", data(), "--modules", DM_MODULES_DIR, "--token-file", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("must be a regular file of this user with mode 600"), std::string::npos) << r.out;
}

// The terminal connects but never tries to log in, so only the host's timer can end the link. The
// reason repeats the configured limit in milliseconds.
TEST_F(HostProgram, LoginTimeoutEndsASilentCaller) {
  serve({"--login-timeout", "300ms"});
  TestTerminal t(host_->port());
  ASSERT_TRUE(t.up());
  EXPECT_EQ(t.down(), "the host says: no login within 300 ms");
}

// The login succeeds first, so the limit that applies here is the one on idle time; the terminal
// then sends nothing more.
TEST_F(HostProgram, IdleTimeoutEndsALoggedInCaller) {
  serve({"--idle-timeout", "300ms"});
  auto t = loggedIn("alice", kAlicePassword);
  EXPECT_EQ(t->down(), "the host says: idle for more than 300 ms");
}

// A frame that is malformed, oversized or out of order ends that caller's link
// with a logged reason; the host and the other caller go on.
TEST_F(HostProgram, BadFramesCloseOnlyThatCaller) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  // `bytes` go onto the link exactly as given, and `reason` must appear both in the Error frame
  // the caller gets and in the host's log.
  struct Case {
    const char* name;
    net::Bytes bytes;
    const char* reason;
  };
  // Only a kind and a length, with no body behind them: the host must refuse on the announced
  // length alone, without waiting for the data.
  net::Bytes oversized = {static_cast<std::uint8_t>(net::FrameKind::FileChunk), 0xFF, 0xFF, 0xFF, 0x00};
  // The cases fail at different depths. The third frame is well formed but comes before any login;
  // the fourth has a correct outer length, yet its Login body breaks off inside a field.
  Case cases[] = {
      {"unknown kind", {0xEE, 1, 0, 0, 0, 0}, "unknown frame kind 0xee"},
      {"oversized", oversized, "exceeds the limit"},
      {"out of order", net::serializeFrame(net::encode(net::PlugData{1, {1, 0, 0}})),
       "PlugData frame out of order while waiting for Login"},
      {"truncated body", net::serializeFrame(net::Frame{net::FrameKind::Login, {1, 5, 0, 'a'}}), "truncated Login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      net::test::RawClient raw(host_->port());
      // A valid Hello goes first so that the bad bytes are the only thing wrong. The host
      // therefore answers with its own Hello before the Error, and the replies are read in that
      // order.
      raw.send(net::Hello{net::kProtocolVersion, "raw"});
      raw.write(c.bytes);
      auto hello = raw.receive();
      ASSERT_TRUE(hello && std::holds_alternative<net::Hello>(*hello));
      auto error = raw.receive();
      ASSERT_TRUE(error && std::holds_alternative<net::Error>(*error));
      EXPECT_NE(std::get<net::Error>(*error).text.find(c.reason), std::string::npos)
          << std::get<net::Error>(*error).text;
      EXPECT_TRUE(raw.closedByPeer());
    }
    EXPECT_TRUE(host_->waitForLog(c.reason)) << host_->log();
  }
  // Alice logged in before the bad callers came, so starting a game on her old link shows that
  // none of them disturbed it.
  GameStartResult g = alice->startGame(cache("alice"));
  EXPECT_TRUE(g.started) << g.failure;
}

// Callers that send random frames, well-formed or not, in any state: each is
// closed or ignored, and afterwards a well-behaved caller plays as usual.
TEST_F(HostProgram, RandomFramesFromManyCallersLeaveTheHostServing) {
  serve();
  // A fixed seed gives the same frames on each run, so a failure can be repeated.
  std::mt19937 rng(20261222);
  for (int caller = 0; caller < 24; ++caller) {
    net::test::RawClient raw(host_->port());
    raw.send(net::Hello{net::kProtocolVersion, "noise"});
    // Callers 0, 3, 6 and so on, 8 of the 24, also send a failed login, so the noise meets the
    // host in more than one state.
    if (caller % 3 == 0) raw.send(net::Login{net::LoginMethod::Password, "alice", "wrong"});
    for (int frame = 0; frame < 20; ++frame) {
      // Kinds run from 1 to 17 and bodies from 0 to 39 bytes. The braces make the two rng() calls
      // happen from left to right, which the repeatable sequence depends on.
      net::Frame f{static_cast<net::FrameKind>(1 + rng() % 17), net::Bytes(rng() % 40)};
      // About three bytes in four are 0, 1 or 2, the rest can be anything. Small values let length
      // and choice fields pass as plausible more often, so the noise gets deeper into the decoding
      // than evenly spread bytes would.
      for (auto& b : f.body) b = static_cast<std::uint8_t>(rng() % 4 ? rng() % 3 : rng());
      raw.write(net::serializeFrame(f));
    }
  }
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  alice->sendPlug(g.start.instance, smOpen);
  EXPECT_EQ(alice->nextPlugCode(), smOpenAck);
  // The log can lag behind the callers, so both counts are waited for. Alice's link is still open
  // here, so the 24 closed links are those of the noisy callers.
  EXPECT_TRUE(host_->waitForLog("noise", 24)) << "every noisy caller got as far as Hello";
  EXPECT_TRUE(host_->waitForLog(": link closed: ", 24)) << host_->log();
}

// The version is checked on the Hello itself: the Error is the first frame the caller receives,
// with no Hello from the host before it.
TEST_F(HostProgram, IncompatibleProtocolVersionIsRefused) {
  serve();
  net::test::RawClient raw(host_->port());
  net::Hello h;
  h.version = net::kProtocolVersion + 1;
  raw.send(h);
  auto error = raw.receive();
  ASSERT_TRUE(error && std::holds_alternative<net::Error>(*error));
  EXPECT_EQ(std::get<net::Error>(*error).code, net::ErrorCode::IncompatibleVersion);
  EXPECT_NE(std::get<net::Error>(*error).text.find("protocol version " + std::to_string(net::kProtocolVersion + 1) +
                                                   " is not supported"),
            std::string::npos);
}

// The cache folder is empty at first, so every client file has to be sent.
TEST_F(HostProgram, ColdStartDeliversTheEightFilesInHandOutOrder) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  EXPECT_EQ(g.start.delivery, net::Delivery::Delivered);
  EXPECT_EQ(g.start.title, "Video Poker Game");
  EXPECT_EQ(g.start.clientModule, "dealdesk.dll");
  // The order is fixed but not alphabetical, with cpvp1.wav after cpvp5.wav, so the list is
  // compared as a whole and must not be sorted.
  std::vector<std::string> order = {"dealdesk.dll", "cpvp2.wav", "cpvp3.wav", "cpvp4.wav",
                                    "cpvp5.wav",    "cpvp1.wav", "cpvp6.wav", "cpvp7.wav"};
  EXPECT_EQ(g.names, order);
  // The manifest's sizes are added up here and checked against both the total the host announced
  // and the last progress value, so a delivery that stops short or counts wrongly shows.
  std::uint32_t total = 0;
  for (const auto& f : g.manifest.files) total += f.size;
  EXPECT_EQ(g.announcedTotal, total);
  ASSERT_FALSE(g.progress.empty());
  EXPECT_EQ(g.progress.back(), total);
  EXPECT_GT(g.progress.size(), 8u) << "the module comes in more than one chunk";
  for (const auto& f : g.manifest.files) {
    EXPECT_EQ(fs::file_size(cache("alice") + "/" + f.name), f.size) << f.name;
  }
}

// Three starts on one link: the first fills the cache, the second finds it current and transfers
// nothing, the third finds one file changed.
TEST_F(HostProgram, WarmCacheSkipsTheDeliveryAndAChangedFileIsSentAgain) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  ASSERT_TRUE(alice->startGame(cache("alice")).started);
  // The first game on a fresh host has instance number 1. It is ended, and the answer read, before
  // the next start, so that the reply is not mistaken for part of that exchange.
  alice->send(net::InstanceEnd{1});
  auto ended = alice->next();
  ASSERT_TRUE(ended && std::holds_alternative<net::InstanceEnd>(*ended));

  GameStartResult warm = alice->startGame(cache("alice"));
  ASSERT_TRUE(warm.started) << warm.failure;
  EXPECT_EQ(warm.start.delivery, net::Delivery::CacheCurrent);
  EXPECT_TRUE(warm.names.empty());
  alice->send(net::InstanceEnd{warm.start.instance});
  ASSERT_TRUE(alice->next());

  // Appending changes one file only, yet all eight are sent again: the delivery is all or nothing.
  std::ofstream(cache("alice") + "/cpvp3.wav", std::ios::app) << "tampered";
  GameStartResult again = alice->startGame(cache("alice"));
  ASSERT_TRUE(again.started) << again.failure;
  EXPECT_EQ(again.start.delivery, net::Delivery::Delivered);
  EXPECT_EQ(again.names.size(), 8u);
}

TEST_F(HostProgram, MissingClientFileIsReportedAndTheGameDoesNotStart) {
  // The file is removed before the host starts, and the host starts all the same. The gap is found
  // only when a caller asks for a game, and that caller is told which file it is.
  fs::remove(data() + "/cpvp4.wav");
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  EXPECT_FALSE(g.started);
  EXPECT_EQ(g.failure, "client file cpvp4.wav is missing on the host");
  EXPECT_TRUE(g.names.empty()) << "nothing is sent before every file is known to be there";
  EXPECT_TRUE(host_->waitForLog("the game does not start: client file cpvp4.wav is missing on the host"));
}

TEST_F(HostProgram, CacheReportWithAPathIsRefused) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  // The exchange is done by hand, because the report must name a file that the manifest does not
  // offer. The host compares names with its client files and ends the link on one that is not
  // among them.
  alice->send(net::StartGame{});
  ASSERT_TRUE(alice->next());  // Manifest
  net::CacheReport r;
  r.files.push_back({"../pitboss.dll", {}});
  alice->send(r);
  EXPECT_NE(alice->down().find("'../pitboss.dll', which is not a client file"), std::string::npos);
}

// The whole exchange of one game with pitboss.dll and topboard.dll: open,
// score, Top Ten dialog, close; the result lands in TOPBOARD.DAT.
TEST_F(HostProgram, GameRoundTripWithTopTenDialogRecordsTheScore) {
  serve();
  // The current version is asked for explicitly, since the ResultNotice checked further down is
  // not sent to a terminal of the oldest version.
  auto alice = loggedIn("alice", kAlicePassword, net::kProtocolVersion);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  std::uint32_t game = g.start.instance;

  alice->sendPlug(game, smOpen);
  EXPECT_EQ(alice->nextPlugCode(), smOpenAck);
  alice->sendPlug(game, smScore, 1234);
  EXPECT_EQ(alice->nextPlugCode(), smScoreAck);

  alice->sendPlug(game, smTopTen);
  EXPECT_EQ(alice->nextPlugCode(), smTopTenAck);
  auto shown = alice->next();
  ASSERT_TRUE(shown && std::holds_alternative<net::DialogShow>(*shown));
  const auto& dialog = std::get<net::DialogShow>(*shown);
  // The dialog is an instance of its own, with its own number, so it can be closed and ended apart
  // from the game.
  EXPECT_NE(dialog.instance, game);
  EXPECT_EQ(dialog.templateId, 18);
  EXPECT_EQ(dialog.title, "Video Poker Top 10");
  auto layout = res::decodeDialogTemplate(dialog.dialogTemplate);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->caption, "Video Poker Top Ten");
  ASSERT_EQ(dialog.texts.size(), 20u);
  // The first ten texts belong to controls 600 to 609, the next ten to 610 to 619. The second
  // group still shows "0" although 1234 has been reported, because a score enters the table only
  // when its game ends.
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(dialog.texts[k].controlId, 600 + k);
    EXPECT_EQ(dialog.texts[10 + k].controlId, 610 + k);
    EXPECT_EQ(dialog.texts[10 + k].text, "0");
  }
  // Closing the dialog makes the host end the viewer's instance. That InstanceEnd has to be read
  // before the next plug code, or it would be taken for the answer to smClose.
  alice->send(net::DialogClosed{dialog.instance, 1});
  auto viewerEnd = alice->next();
  ASSERT_TRUE(viewerEnd && std::holds_alternative<net::InstanceEnd>(*viewerEnd));
  EXPECT_EQ(std::get<net::InstanceEnd>(*viewerEnd).instance, dialog.instance);

  alice->sendPlug(game, smClose);
  EXPECT_EQ(alice->nextPlugCode(), smCloseAck);
  // smClose by itself does not finish the game; the terminal also ends the instance, and the host
  // answers with the notice first and the InstanceEnd last.
  alice->send(net::InstanceEnd{game});
  // A terminal of this protocol hears what the table took before the end.
  auto notice = alice->next();
  ASSERT_TRUE(notice && std::holds_alternative<net::ResultNotice>(*notice));
  EXPECT_EQ(std::get<net::ResultNotice>(*notice).instance, game);
  EXPECT_EQ(std::get<net::ResultNotice>(*notice).outcome, net::ResultOutcome::Recorded);
  EXPECT_EQ(std::get<net::ResultNotice>(*notice).score, 1234);
  EXPECT_EQ(std::get<net::ResultNotice>(*notice).place, 1);
  auto gameEnd = alice->next();
  ASSERT_TRUE(gameEnd && std::holds_alternative<net::InstanceEnd>(*gameEnd));
  EXPECT_EQ(std::get<net::InstanceEnd>(*gameEnd).instance, game);

  // The file is read at once, without waiting, so the host must have saved the result before it
  // sent the InstanceEnd.
  TTopTenTable table = topTen();
  EXPECT_EQ(table.entries[0].Handle(), "alice");
  EXPECT_EQ(table.entries[0].Score(), 1234);
  // The command reads the same data folder while the host is still serving from it.
  ToolResult top = runHostTool({"top", "--data", data()});
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.out.find(" 1  alice"), std::string::npos) << top.out;
  EXPECT_NE(top.out.find("1234"), std::string::npos) << top.out;
}

// Killed mid-game: the host ends that caller's game with its last score and
// goes on serving the other caller, whose own score is recorded in turn.
TEST_F(HostProgram, DroppedCallerIsRecordedAndTheOtherPlaysOn) {
  serve();
  auto bob = loggedIn("bob", kBobPassword);
  // Bob starts first and with the lower score, so the order in the table at the end can come only
  // from the scores, not from who started or finished first.
  std::uint32_t bobGame = playWithScore(*bob, "bob", 500);
  {
    // Leaving this block destroys the terminal while the game is running: neither smClose nor
    // InstanceEnd is sent, and the host sees only that the link is gone.
    auto alice = loggedIn("alice", kAlicePassword);
    playWithScore(*alice, "alice", 900);
  }
  ASSERT_TRUE(host_->waitForLog("alice@127.0.0.1")) << host_->log();
  ASSERT_TRUE(host_->waitForLog("the caller's link dropped")) << host_->log();
  // Bob's game must still answer after alice's has been ended, and it then finishes in the regular
  // way.
  bob->sendPlug(bobGame, smOpen);
  EXPECT_EQ(bob->nextPlugCode(), smOpenAck);
  bob->sendPlug(bobGame, smClose);
  EXPECT_EQ(bob->nextPlugCode(), smCloseAck);
  bob->send(net::InstanceEnd{bobGame});
  ASSERT_TRUE(bob->next());
  TTopTenTable table = topTen();
  EXPECT_EQ(table.entries[0].Handle(), "alice");
  EXPECT_EQ(table.entries[0].Score(), 900);
  EXPECT_EQ(table.entries[1].Handle(), "bob");
  EXPECT_EQ(table.entries[1].Score(), 500);
}

// The Top Ten dialog outlives its game: closing it while the next game starts is fine.
TEST_F(HostProgram, DialogOfTheLastGameMayBeClosedWhileTheNextStarts) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  alice->sendPlug(g.start.instance, smTopTen);
  EXPECT_EQ(alice->nextPlugCode(), smTopTenAck);
  auto shown = alice->next();
  ASSERT_TRUE(shown && std::holds_alternative<net::DialogShow>(*shown));
  // The viewer's number is kept because the game that opened it is ended next, while the dialog
  // stays open.
  std::uint32_t viewer = std::get<net::DialogShow>(*shown).instance;
  alice->send(net::InstanceEnd{g.start.instance});
  ASSERT_TRUE(alice->next());
  // Sent by hand instead of through startGame(), so that the start can be held between the
  // manifest and the cache report; the DialogClosed falls into exactly that gap.
  alice->send(net::StartGame{});
  auto manifest = alice->next();
  ASSERT_TRUE(manifest && std::holds_alternative<net::Manifest>(*manifest));
  alice->send(net::DialogClosed{viewer, 1});
  auto ended = alice->next();
  ASSERT_TRUE(ended && std::holds_alternative<net::InstanceEnd>(*ended));
  // The host answers for the viewer straight away, without giving up the start in progress, which
  // then carries on with the cache report.
  EXPECT_EQ(std::get<net::InstanceEnd>(*ended).instance, viewer);
  alice->send(TestTerminal::cacheReport(cache("alice")));
  auto start = alice->next();
  ASSERT_TRUE(start && std::holds_alternative<net::GameStart>(*start));
  // The first game filled the cache, so this start needs no delivery.
  EXPECT_EQ(std::get<net::GameStart>(*start).delivery, net::Delivery::CacheCurrent);
}

TEST_F(HostProgram, PlugDataForAnotherInstanceIsRefused) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  GameStartResult g = alice->startGame(cache("alice"));
  ASSERT_TRUE(g.started) << g.failure;
  // The offset gives a number that does not belong to alice's game. Such a frame costs her the
  // whole link, it is not just ignored.
  alice->sendPlug(g.start.instance + 100, smOpen);
  EXPECT_NE(alice->down().find("which is not this caller's game"), std::string::npos);
}

// loggedIn() leaves the transport to Auto; here TLS is demanded, and the log has to confirm that
// the link really used it. No certificate option is passed to serve().
TEST_F(HostProgram, TlsLinkOnLoopbackShowsTheCertificateOfInit) {
  serve();
  TestTerminal t(host_->port(), net::TransportChoice::Tls);
  ASSERT_TRUE(t.up());
  EXPECT_EQ(t.loginAsTold("alice", kAlicePassword).status, LoginStatus::Accepted);
  EXPECT_TRUE(host_->waitForLog("connected (TLS)"));
}

// The game is neither closed nor ended by the terminal, so the record can come only from the
// shutdown. stop() returns after the process has exited, which makes the file final when it is
// read.
TEST_F(HostProgram, ShutdownEndsRunningGamesAndRecordsThem) {
  serve();
  auto alice = loggedIn("alice", kAlicePassword);
  playWithScore(*alice, "alice", 77);
  EXPECT_EQ(host_->stop(), 0);
  EXPECT_EQ(topTen().entries[0].Handle(), "alice");
  EXPECT_EQ(topTen().entries[0].Score(), 77);
}

// Both files are put in place before the start. By the time serve() returns they must be gone and
// counted in the log, so the cleanup has to come before the host reports that it listens.
TEST_F(HostProgram, TempFilesThatDeadSavesLeftAreRemovedAtStart) {
  const fs::path folder(data());
  for (const char* name : {".TOPBOARD.DAT.Ab12Cd", ".TOPBOARD.DAT.zz99zz"}) std::ofstream(folder / name) << "part";
  serve();
  EXPECT_FALSE(fs::exists(folder / ".TOPBOARD.DAT.Ab12Cd"));
  EXPECT_FALSE(fs::exists(folder / ".TOPBOARD.DAT.zz99zz"));
  EXPECT_NE(host_->log().find("removed 2 temporary files of TOPBOARD.DAT"), std::string::npos) << host_->log();
}

// `args` is what follows the program name; `outputPart` may turn up on stdout or stderr, as
// runHostTool() joins them.
struct CliCase {
  std::vector<std::string> args;
  int status;
  const char* outputPart;
};

TEST_F(HostProgram, CommandLineErrorsAreOneClearLine) {
  // Status 0 is for help and successful queries, 2 for a command line that cannot be understood, 1
  // for a well-formed command that fails when carried out. No case changes the accounts, so all
  // can share one data folder: even "users del bob" is refused for its unknown option before bob
  // is removed.
  CliCase cases[] = {
      {{"serve", "--help"}, 0, "--token-file PATH"},
      {{"users", "add", "--help"}, 0, "--password-file PATH"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{"serve", "--port", "1"}, 2, "unknown option --port for 'serve'"},
      {{"users", "--help"}, 0, "add and passwd: read the password"},
      {{"--version"}, 0, "drawmaster-host 1."},
      {{"serve", "--listen", "nowhere"}, 2, "--listen: 'nowhere' is not PORT, HOST:PORT or [IPv6]:PORT"},
      {{"serve", "--listen", "127.0.0.1:70000"}, 2, "--listen: '127.0.0.1:70000' is not PORT"},
      {{"serve", "--listen", "no-such-host.invalid:7341"}, 1, "'no-such-host.invalid', its address is unknown"},
      {{"users", "list", "--password-file", "x"}, 2, "unknown option --password-file for 'users list'"},
      {{"users", "del", "bob", "--hash-cost", "moderate"}, 2, "unknown option --hash-cost for 'users del'"},
      {{"serve", "--login-timeout", "5x"}, 2, "'5x' is not a duration"},
      {{"serve", "--data", "/nonexistent/dm"}, 1, "does not exist: run 'drawmaster-host init' first"},
      {{"users", "add", "this-name-is-far-too-long"}, 1, "at most 20 characters"},
      {{"users", "del", "carol"}, 1, "no account 'carol'"},
      {{"users", "add", "alice"}, 1, "exists already"},
      {{"users"}, 2, "users needs one of add, passwd, del, list, keys"},
      {{"users", "keys"}, 2, "users keys needs one account NAME"},
      {{"users", "keys", "carol"}, 1, "no account 'carol'"},
      {{"users", "keys", "alice"}, 0, "'alice' has no login keys"},
      {{"users", "keys", "alice", "--revoke", "SHA256:00"}, 1, "'alice' has no key SHA256:00"},
      {{"users", "list", "--revoke", "SHA256:00"}, 2, "unknown option --revoke for 'users list'"},
      {{"users", "keys", "alice", "--password-file", "x"}, 2, "unknown option --password-file for 'users keys'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    bool ownData = std::find(c.args.begin(), c.args.end(), "--data") != c.args.end();
    // Commands get this test's data folder unless they name one themselves. "users list" gets it,
    // while "users" alone, "--version" and "serve --help" run exactly as written, because the
    // added option could change the error under test.
    if (c.args.size() > 1 && c.args[1] != "--help" && !ownData) args.insert(args.end(), {"--data", data()});
    ToolResult r = runHostTool(args);
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.outputPart), std::string::npos) << r.out;
  }
}

TEST_F(HostProgram, ListenTakesAHostName) {
  serve({"--listen", "localhost:0"});
  std::string log = host_->log();
  // Whether localhost means the IPv4 or the IPv6 loopback address depends on the machine's
  // resolver, so either one will do.
  bool loopback =
      log.find("listening on 127.0.0.1:") != std::string::npos || log.find("listening on [::1]:") != std::string::npos;
  EXPECT_TRUE(loopback) << log;
}

// The accounts are changed by separate commands before the host starts, and the host must then
// work from what they saved.
TEST_F(HostProgram, UsersListPasswdAndDel) {
  std::string pw = (root_ / "new.pw").string();
  std::ofstream(pw) << "a new password\n";
  EXPECT_EQ(runHostTool({"users", "passwd", "alice", "--data", data(), "--password-file", pw}).status, 0);
  EXPECT_EQ(runHostTool({"users", "del", "bob", "--data", data()}).status, 0);
  ToolResult list = runHostTool({"users", "list", "--data", data()});
  // An exact comparison: it shows that bob is gone and also that the command prints nothing else,
  // on stderr either.
  EXPECT_EQ(list.out, "alice\n");
  serve();
  TestTerminal t(host_->port());
  ASSERT_TRUE(t.up());
  EXPECT_EQ(t.loginAsTold("alice", kAlicePassword).status, LoginStatus::Refused);
  EXPECT_EQ(t.loginAsTold("alice", "a new password").status, LoginStatus::Accepted);
}

// A password file written on another system ends its line with "\r\n"; the
// terminal has always read it without the "\r", so the host must store the same.
TEST_F(HostProgram, UsersAddWithACrlfPasswordFileLogsInWithoutTheCarriageReturn) {
  // addUser() ends its password files with a bare "\n", so this case writes its own file and calls
  // the tool directly.
  std::string pw = (root_ / "crlf.pw").string();
  std::ofstream(pw, std::ios::binary) << "carol's password\r\n";
  EXPECT_EQ(runHostTool({"users", "add", "carol", "--data", data(), "--password-file", pw}).status, 0);
  serve();
  TestTerminal t(host_->port());
  ASSERT_TRUE(t.up());
  EXPECT_EQ(t.loginAsTold("carol", "carol's password").status, LoginStatus::Accepted);
}

TEST_F(HostProgram, ConfigFileSettingsApplyAndFlagsWin) {
  // This lies below the folder that SetUp() put into XDG_CONFIG_HOME, which is where the host
  // looks for its settings.
  fs::path conf = root_ / "config" / "drawmaster" / "host.conf";
  fs::create_directories(conf.parent_path());
  std::ofstream(conf) << "# test settings\nlogin-timeout = 250ms\ndata = " << data() << "\n";
  // Started directly and not through serve(), which would always pass --data; here the folder has
  // to come from the file.
  host_ = std::make_unique<HostProcess>(
      std::vector<std::string>{"--listen", "127.0.0.1:0", "--modules", DM_MODULES_DIR}, (root_ / "host.log").string());
  ASSERT_TRUE(host_->listening()) << host_->log();
  TestTerminal t(host_->port());
  ASSERT_TRUE(t.up());
  EXPECT_EQ(t.down(), "the host says: no login within 250 ms");

  // Each new ofstream empties the file, so only the setting written last applies. The bad folder
  // makes `top` fail with 1, and the same command succeeds once --data overrides it.
  std::ofstream(conf) << "data = /nonexistent/dm\n";
  EXPECT_EQ(runHostTool({"top"}).status, 1);
  EXPECT_EQ(runHostTool({"top", "--data", data()}).status, 0);
  // An unknown setting is an error of usage, status 2, even when the command line gives everything
  // the command needs.
  std::ofstream(conf) << "colour = blue\n";
  ToolResult r = runHostTool({"top", "--data", data()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("host.conf: unknown setting 'colour'"), std::string::npos) << r.out;
}

// Names that the Top Ten could not tell apart, or that only look like another
// because of a blank at an end, are refused when the account is made.
TEST_F(HostProgram, UsersAddRefusesNamesThatWouldPassForAnother) {
  struct Case {
    const char* name;
    int status;
    const char* outputPart;
  };
  // The order matters, as each accepted name stays in the data folder for the next case. The Top
  // Ten shows 15 characters here: "tournament-king1" and "tournament-king2" both shorten to
  // "tournament-king", so the second is refused, while "tournament-kin" has 14, is shown whole and
  // clashes with neither.
  Case cases[] = {
      {"tournament-king1", 0, "account 'tournament-king1' added"},
      {"tournament-king2", 1, "would show in the Top Ten as 'tournament-king', as the account 'tournament-king1'"},
      {"tournament-kin", 0, "account 'tournament-kin' added"},
      {" alice", 1, "may not begin or end with a blank"},
      {"bob ", 1, "may not begin or end with a blank"},
  };
  // One acceptable password serves all the cases, so the name alone decides the outcome.
  std::string pw = (root_ / "new.pw").string();
  std::ofstream(pw) << "a long enough password\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolResult r = runHostTool({"users", "add", c.name, "--data", data(), "--password-file", pw});
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.outputPart), std::string::npos) << r.out;
  }
}

// What a peer sends reaches the log with every byte outside printable ASCII
// written as \xNN (and a backslash doubled), so it can neither forge a line
// nor pass for other text.
TEST_F(HostProgram, LogEscapesEveryByteOutsidePrintableAscii) {
  serve();
  net::test::RawClient raw(host_->port());
  // The name mixes a two-byte UTF-8 letter, a newline followed by text shaped like a log line, a
  // backslash and the DEL byte.
  raw.send(net::Hello{net::kProtocolVersion, "caf\xc3\xa9\ntime=2026-01-01T00:00:00Z msg=forged\\\x7f"});
  ASSERT_TRUE(raw.receive());
  // After the compiler has read the literal, the expected text ends in three backslashes and
  // "x7f": two for the doubled backslash and one that begins the escape for DEL. The newline must
  // show as \x0a on the same line.
  EXPECT_TRUE(host_->waitForLog("says hello: caf\\xc3\\xa9\\x0atime=2026-01-01T00:00:00Z msg=forged\\\\\\x7f"))
      << host_->log();
  EXPECT_EQ(host_->log().find("\ntime=2026-01-01T00:00:00Z"), std::string::npos) << "a forged line";
}

}  // namespace
}  // namespace dm::host::test
