// A terminal against a host that misbehaves: each case has the fake host send
// one thing a real host never sends; the terminal refuses it in one line,
// exits 1 and keeps nothing it was not meant to keep.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/plug_message.h"
#include "net/manifest.h"
#include "net/sha256.h"
#include "platform/res/dialog_template.h"
#include "tests/e2e/fake_host.h"
#include "tests/e2e/loopback_world.h"

namespace dm::test {
namespace {

namespace fs = std::filesystem;

// Manifest and cache report, then the start of a delivery of `files` files.
bool reachDelivery(FakePeer& peer, std::uint16_t files = 1) {
  if (!peer.greetAndLogIn()) return false;
  peer.send(builtManifest());
  if (!peer.expect<net::CacheReport>()) return false;
  peer.send(net::DeliveryBegin{100000, files});
  return true;
}

void sendFile(FakePeer& peer, const std::string& name, const net::Bytes& bytes) {
  peer.send(net::FileBegin{name, static_cast<std::uint32_t>(bytes.size())});
  for (std::size_t at = 0; at < bytes.size(); at += net::kFileChunkSize) {
    auto end = std::min(bytes.size(), at + net::kFileChunkSize);
    peer.send(net::FileChunk{net::Bytes(bytes.begin() + at, bytes.begin() + end)});
  }
  peer.send(net::FileEnd{net::sha256Of(bytes)});
}

struct Case {
  const char* name;
  FakeHost::Scenario host;
  const char* refusal;  // a part of the terminal's last line
  std::vector<std::string> terminalArgs = {};
};

// A key of the test's own, trusted through the terminal's --trusted-key.
const net::SigningKeyPair& testKey() {
  static const net::SigningKeyPair key = net::makeSigningKeyPair();
  return key;
}

std::vector<std::string> trustingTestKey() {
  return {"--trusted-key", net::toHex(net::ByteView(testKey().publicKey.data(), testKey().publicKey.size()))};
}

// The build's manifest with another platform ABI, signed with the test's key.
net::Manifest manifestForAbi(std::uint32_t abi) {
  std::string error;
  auto parsed = net::parseManifest(builtManifest().manifest, error);
  parsed->platformAbi = abi;
  net::Bytes text = net::formatManifest(*parsed);
  return {text, net::signManifest(text, testKey().secretKey)};
}

// A dialog of `width` x `height` dialog units with `controls` static controls
// in a font of `points`, as a host would show it for instance `inst`.
net::DialogShow dialogShow(std::uint32_t inst, std::int16_t width, std::int16_t height, int controls = 1,
                           std::uint16_t points = 8) {
  res::DialogTemplate t;
  t.rect = {10, 10, width, height};
  t.style = res::dsPopup | res::dsVisible | res::dsCaption;
  t.caption = "Hostile";
  t.fontName = "MS Sans Serif";
  t.pointSize = points;
  for (int i = 0; i < controls; ++i) {
    t.controls.push_back(
        {"static", 100 + i, {4, static_cast<std::int16_t>(4 + i % 20), 40, 8}, res::dsChild | res::dsVisible, "x"});
  }
  return {inst, 1, "Hostile", res::encodeDialogTemplate(t), {{100, "text"}}};
}

// Logs in, then shows `show` as if a host plug-in did.
FakeHost::Scenario showsAfterLogin(net::DialogShow show) {
  return [show](FakePeer& peer) {
    if (peer.greetAndLogIn()) peer.send(show);
  };
}

class FakeHostTest : public ::testing::TestWithParam<Case> {};

TEST_P(FakeHostTest, TerminalRefusesInOneLineAndExitsOne) {
  LoopbackWorld world;
  world.writePasswordFile("alice");
  FakeHost host(GetParam().host);
  world.useHostPort(host.port());
  std::string out, err;
  EXPECT_EQ(world.runTerminal("alice", "wait game\nquit\n", GetParam().terminalArgs, &out, &err), 1) << err;
  auto lines = linesOf(err);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(GetParam().refusal), std::string::npos) << err;
  EXPECT_EQ(lines.back().find('\n'), std::string::npos);
  // Nothing lands outside the host's cache folder, and no part-file stays.
  const fs::path cacheRoot = world.root() / "alice" / "cache" / "drawmaster";
  for (const char* name : {"dealdesk.dll", "evil.so", "dealdesk.dll.part"}) {
    EXPECT_FALSE(fs::exists(cacheRoot / name)) << name;
    EXPECT_FALSE(fs::exists(world.cacheOf("alice") / (std::string(name) + ".part"))) << name;
  }
  EXPECT_FALSE(fs::exists(world.root() / "alice" / "cache" / "evil.so"));
}

const Case kCases[] = {
    {"DeliveredNameWithAPath",
     [](FakePeer& peer) {
       if (reachDelivery(peer)) sendFile(peer, "../evil.so", builtBundleFile("dealdesk.dll"));
     },
     "'../evil.so', which is not a client file"},
    {"DeliveredNameOutsideTheList",
     [](FakePeer& peer) {
       if (reachDelivery(peer)) sendFile(peer, "dealdesk.dll.part", net::Bytes(10, 1));
     },
     "'dealdesk.dll.part', which is not a client file"},
    {"DeliveredBytesThatAreNotTheSignedOnes",
     [](FakePeer& peer) {
       net::Bytes bytes = builtBundleFile("dealdesk.dll");
       bytes[bytes.size() / 2] ^= 0x5A;
       if (reachDelivery(peer)) sendFile(peer, "dealdesk.dll", bytes);
     },
     "bad file: dealdesk.dll does not match the signed manifest"},
    {"DeliveredBadSoundBesideAGoodModuleThenTheGame",
     [](FakePeer& peer) {
       // The sound's check may still be running when the game is to start: it is waited for.
       net::Bytes sound = builtBundleFile("cpvp1.wav");
       sound.back() ^= 0x01;
       if (!reachDelivery(peer, 2)) return;
       sendFile(peer, "dealdesk.dll", builtBundleFile("dealdesk.dll"));
       sendFile(peer, "cpvp1.wav", sound);
       peer.send(net::GameStart{1, "x", "dealdesk.dll", net::Delivery::Delivered});
     },
     "bad file: cpvp1.wav does not match the signed manifest"},
    {"MalformedFrame",
     [](FakePeer& peer) {
       if (peer.greetAndLogIn()) peer.write(net::Bytes{0xEE, 0, 0, 0, 0});
     },
     "0xee"},
    {"GameStartNamingAnotherModule",
     [](FakePeer& peer) {
       if (!peer.greetAndLogIn()) return;
       peer.send(builtManifest());
       if (!peer.expect<net::CacheReport>()) return;
       peer.send(net::GameStart{1, "x", "/tmp/evil.so", net::Delivery::CacheCurrent});
     },
     "'/tmp/evil.so' as the client module"},
    {"GameStartWithNothingDelivered",
     [](FakePeer& peer) {
       if (!peer.greetAndLogIn()) return;
       peer.send(builtManifest());
       if (!peer.expect<net::CacheReport>()) return;
       peer.send(net::GameStart{1, "x", "dealdesk.dll", net::Delivery::CacheCurrent});
     },
     "bad file: dealdesk.dll does not match the signed manifest"},
    {"UnsignedManifest",
     [](FakePeer& peer) {
       if (!peer.greetAndLogIn()) return;
       net::Manifest m = builtManifest();
       m.signature.assign(64, 0);
       peer.send(m);
     },
     "bad signature"},
    {"ManifestForAnotherPlatformAbi",
     [](FakePeer& peer) {
       if (peer.greetAndLogIn()) peer.send(manifestForAbi(2));
     },
     "this host's game needs platform ABI 2", trustingTestKey()},
    {"HostTextWithControlBytesIsEscaped",
     [](FakePeer& peer) {
       if (peer.greetAndLogIn()) peer.send(net::Error{net::ErrorCode::Refused, "\x1b[2J\x1b]0;owned\x07 gone"});
     },
     "\\x1b[2J\\x1b]0;owned\\x07 gone"},
    {"DialogShowBeforeLogin",
     [](FakePeer& peer) {
       if (peer.greet()) peer.send(dialogShow(1, 100, 100));
     },
     "the host sent a DialogShow frame before login"},
    {"PlugDataBeforeLogin",
     [](FakePeer& peer) {
       if (peer.greet()) peer.send(net::PlugData{1, net::Bytes{1, 0, 0}});
     },
     "the host sent a PlugData frame before login"},
    {"PlugDataBeforeTheGameStarted",
     [](FakePeer& peer) {
       if (peer.greetAndLogIn()) peer.send(net::PlugData{1, net::Bytes{1, 0, 0}});
     },
     "plug-in message before the game started"},
    {"DialogOf32767By32767Units", showsAfterLogin(dialogShow(2, 32767, 32767)),
     "measures 32767 x 32767, more than the 800 allowed (--max-dialog-units)"},
    {"DialogOfNegativeSize", showsAfterLogin(dialogShow(2, -20, 50)), "measures -20 x 50"},
    {"DialogLargerThanTheSetting",
     showsAfterLogin(dialogShow(2, 145, 219)),
     "measures 145 x 219, more than the 100 allowed (--max-dialog-units)",
     {"--max-dialog-units", "100"}},
    {"DialogWithMoreControlsThanAllowed", showsAfterLogin(dialogShow(2, 200, 200, 65)),
     "has controls: 65, more than the 64 allowed (--max-dialog-controls)"},
    {"DialogInAHugeFont", showsAfterLogin(dialogShow(2, 200, 200, 1, 2000)),
     "asks for a font of 2000, more than the 72 allowed (--max-dialog-font)"},
    {"MoreDialogsAtOnceThanAllowed",
     [](FakePeer& peer) {
       if (!peer.greetAndLogIn()) return;
       for (std::uint32_t inst = 10; inst < 13; ++inst) peer.send(dialogShow(inst, 100, 100));
     },
     "the host opened more than the 2 dialogs allowed at once (--max-dialogs)",
     {"--max-dialogs", "2"}},
    {"FrameLargerThanTheLimit",
     [](FakePeer& peer) {
       // The header alone announces a 300 KiB dialog; no body follows.
       if (peer.greetAndLogIn()) peer.write(net::Bytes{13, 0x00, 0xB0, 0x04, 0x00});
     },
     "DialogShow frame of 307200 bytes exceeds the limit of 262144"},
    {"FrameLargerThanTheSetting",
     [](FakePeer& peer) {
       if (reachDelivery(peer)) sendFile(peer, "dealdesk.dll", builtBundleFile("dealdesk.dll"));
     },
     "FileChunk frame of 65536 bytes exceeds the limit of 64512",
     {"--max-host-frame", "63"}},
    {"MoreWaitingForTheGameThanTheSetting",
     [](FakePeer& peer) {
       if (peer.greetAndLogIn()) peer.send(net::Manifest{net::Bytes(100000, 1), net::Bytes(64, 0)});
     },
     "the host sent more than the 64 KiB the game could take in at once (--max-host-backlog)",
     {"--max-host-backlog", "64"}},
    {"MoreFilesThanAnnounced",
     [](FakePeer& peer) {
       if (!reachDelivery(peer, 1)) return;
       sendFile(peer, "cpvp1.wav", builtBundleFile("cpvp1.wav"));
       sendFile(peer, "cpvp2.wav", builtBundleFile("cpvp2.wav"));
     },
     "the host sent more files than the 1 it announced"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FakeHostTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The host ends the game while the game's Exit box is open, with the game's
// own handler still on the stack: the terminal destroys the game once the box
// has closed and ends cleanly.
TEST(FakeHostGameTest, HostEndingTheGameWhileItsExitBoxIsOpenEndsItCleanly) {
  LoopbackWorld world;
  world.writePasswordFile("alice");
  FakeHost host([](FakePeer& peer) {
    constexpr std::uint32_t kInst = 4;
    if (!peer.greetAndLogIn() || !peer.deliverAndStart(kInst)) return;
    // smOpen goes unanswered: the game plays and sends its score without the answer.
    while (auto data = peer.expect<net::PlugData>()) {
      PlugMessageReader reader(data->message.data(), static_cast<std::uint16_t>(data->message.size()));
      if (reader.code() == smScore) {
        peer.send(net::InstanceEnd{kInst});
        return;
      }
    }
  });
  world.useHostPort(host.port());
  std::string out, err;
  EXPECT_EQ(world.runTerminal("alice", "wait game\nadvance 100\nconfirm linger\nclick btnQuit\nwait gameover\n", {},
                              &out, &err),
            0)
      << err;
  EXPECT_NE(out.find("box Exiting"), std::string::npos) << out;
  EXPECT_NE(err.find("the host ended the game"), std::string::npos) << err;
}

// The cached module is rewritten after it was delivered and checked, before
// the game starts: the game still runs, from the checked bytes in memory, and
// never from what the file now holds.
TEST(FakeHostGameTest, ModuleRewrittenInTheCacheAfterItsCheckStillStartsFromTheCheckedBytes) {
  LoopbackWorld world;
  world.writePasswordFile("alice");
  fs::path cached;  // known once the host's port is
  const net::Bytes module = builtBundleFile("dealdesk.dll");
  std::atomic<bool> rewritten{false};
  FakeHost host([&](FakePeer& peer) {
    constexpr std::uint32_t kInst = 3;
    if (!peer.greetAndLogIn() || !peer.deliverAndStart(kInst, [&] {
          // Once the terminal's writer has put the checked copy in place.
          for (int i = 0; i < 1000 && readBytes(cached.string()) != module; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          if (readBytes(cached.string()) != module) return;
          std::ofstream(cached, std::ios::binary | std::ios::trunc) << std::string(module.size(), '\x90');
          rewritten = readBytes(cached.string()) != module;
        })) {
      return;
    }
    if (peer.expect<net::PlugData>()) peer.send(net::InstanceEnd{kInst});
  });
  world.useHostPort(host.port());
  cached = world.cacheOf("alice") / "dealdesk.dll";
  std::string out, err;
  EXPECT_EQ(world.runTerminal("alice", "wait game\nwait gameover\n", {}, &out, &err), 0) << err;
  EXPECT_TRUE(rewritten) << "the checked copy never reached " << cached;
  EXPECT_EQ(err.find("bad file"), std::string::npos) << err;
  EXPECT_NE(err.find("game started: instance 3, client files delivered"), std::string::npos) << err;
}

struct RetryCase {
  const char* name;
  int notNow;            // LoginRetry answers before the host takes the login
  const char* lastLine;  // a part of the terminal's last line
};

// A host that answers a login with "not now" gets the same login again, no
// sooner than it said, on the same link; after too many such answers the
// terminal gives up in one line.
TEST(FakeHostLoginTest, TerminalTriesALoginAgainWhenTheHostSaysNotNow) {
  constexpr std::uint32_t kWaitMs = 100;
  RetryCase cases[] = {
      {"taken at the third try", 2, "the host says: taken at last"},
      {"tries used up", 21, "login refused: the host is busy, still after 20 tries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackWorld world;
    world.writePasswordFile("alice");
    std::atomic<int> logins{0};
    std::atomic<bool> tooEarly{false};
    FakeHost host([&](FakePeer& peer) {
      if (!peer.expect<net::Hello>()) return;
      peer.send(net::Hello{net::kResultNoticeVersion, "fake-host"});
      auto answered = std::chrono::steady_clock::now();
      while (auto login = peer.expect<net::Login>()) {
        if (std::chrono::steady_clock::now() - answered < std::chrono::milliseconds(kWaitMs) && logins > 0)
          tooEarly = true;
        if (++logins > c.notNow || login->secret != "alice-secret-1") break;
        // Taken before sending: the terminal's wait starts when the answer arrives, never earlier.
        answered = std::chrono::steady_clock::now();
        peer.send(net::LoginRetry{net::RetryReason::Busy, kWaitMs, "the host is busy"});
      }
      peer.send(net::Error{net::ErrorCode::Refused, "taken at last"});
    });
    world.useHostPort(host.port());
    std::string err;
    EXPECT_EQ(world.runTerminal("alice", "wait game\n", {}, nullptr, &err), 1) << err;
    auto lines = linesOf(err);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(c.lastLine), std::string::npos) << err;
    EXPECT_EQ(logins.load(), std::min(c.notNow + 1, 21));
    EXPECT_FALSE(tooEarly) << "a login came before the host's time";
  }
}

}  // namespace
}  // namespace dm::test
