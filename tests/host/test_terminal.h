// A small terminal for driving the host program in tests: a dm_net Connector
// whose events land in a queue, with the steps of a game start spelled out
// (manifest check, cache report, delivery into a cache folder).
#ifndef DM_TESTS_HOST_TEST_TERMINAL_H
#define DM_TESTS_HOST_TEST_TERMINAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "common/plug_message.h"
#include "net/connector.h"
#include "net/manifest.h"
#include "tests/net/event_queue.h"

namespace dm::host::test {

struct GameStartResult {
  bool started = false;
  net::GameStart start;
  std::string failure;  // why not, when not started
  std::uint32_t announcedTotal = 0;
  std::vector<std::string> names;       // delivered files, in order
  std::vector<std::uint32_t> progress;  // bytes received after each chunk
  net::BundleManifest manifest;
};

class TestTerminal {
 public:
  // It offers protocol `version`: by default the oldest, as a terminal from
  // before the result notice does.
  explicit TestTerminal(std::uint16_t port, net::TransportChoice transport = net::TransportChoice::Auto,
                        std::uint16_t version = net::kOldestProtocolVersion);

  // The next event must be LinkUp.
  bool up();
  // A LoginRetry answer comes back as LoginResult Busy with the host's text.
  net::LoginResult login(const std::string& user, const std::string& secret,
                         net::LoginMethod method = net::LoginMethod::Password);
  // Logs in, and while the host says "not now", waits as long as it says and
  // tries again (a bounded number of times); the last answer.
  net::LoginResult loginAsTold(const std::string& user, const std::string& secret,
                               net::LoginMethod method = net::LoginMethod::Password);
  // The next message other than Ping; an empty optional at LinkDown or timeout.
  std::optional<net::Message> next();
  // Waits for LinkDown and gives its reason.
  std::string down();
  void send(net::Message m) { connector_.send(std::move(m)); }
  void sendPlug(std::uint32_t inst, std::uint16_t code, std::uint16_t score = 0);
  // The next message must be a PlugData; its code, or -1.
  int nextPlugCode();

  // StartGame, check the manifest with the build key, report `cacheDir`,
  // receive the delivery into it and wait for GameStart.
  GameStartResult startGame(const std::string& cacheDir);

  // The report of what `cacheDir` holds, as a terminal makes it.
  static net::CacheReport cacheReport(const std::string& cacheDir);

 private:
  net::test::EventQueue<net::LinkEvent> events_;
  net::Connector connector_;
  net::LoginRetry lastRetry_;
};

}  // namespace dm::host::test

#endif
