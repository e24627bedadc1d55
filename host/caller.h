// One caller's link: login, the start of a game with its client file checks
// and delivery, and the plug-in traffic of its instances. Frames that do not
// fit the caller's state close this link (with the reason in the log and in an
// Error frame); the host and every other caller go on.
//
// [io-thread] Everything runs on the host's event loop.
#ifndef DM_HOST_CALLER_H
#define DM_HOST_CALLER_H

#include <asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/delivery.h"
#include "host/host_runtime.h"
#include "host/server_context.h"
#include "host/status_report.h"
#include "net/connection_gate.h"
#include "net/session.h"

namespace dm::host {

class Caller : public CallerPort, public std::enable_shared_from_this<Caller> {
 public:
  static std::shared_ptr<Caller> create(std::uint64_t id, std::shared_ptr<net::Session> session, ServerContext& context,
                                        std::shared_ptr<net::Admission> admission);
  ~Caller() override;
  void start();
  // Ends the link (host shutdown); the instances end as after a drop.
  void stop(const std::string& reason);

  std::uint64_t id() const override { return id_; }
  const std::string& handle() const override { return handle_; }
  const std::string& describe() const override { return describe_; }
  void sendToTerminal(const net::Message& message) override;
  // For `status`: who, from where, the game running (0: none), connected since when.
  CallerStatus status() const { return {handle_, address_, game_, connected_}; }
  void instanceEnded(std::uint32_t inst) override;

 private:
  enum class State {
    AwaitHello,
    AwaitLogin,
    AwaitKeySignature,
    Judging,
    Lobby,
    AwaitCacheReport,
    Delivering,
    Playing,
    Gone
  };
  enum class LoginBy { Password, Token, Key };
  // A key login between its KeyChallenge and the signature.
  struct KeyAttempt {
    std::string user;
    net::LoginPublicKey key{};
    net::LoginChallenge challenge{};
  };

  Caller(std::uint64_t id, std::shared_ptr<net::Session> session, ServerContext& context,
         std::shared_ptr<net::Admission> admission);
  static const char* stateName(State s);
  void onMessage(net::Message&& message);
  void onClose(const net::CloseInfo& info);
  void outOfOrder(const net::Message& message);
  void onHello(const net::Hello& hello);
  void onLogin(net::Login& login);
  // Whether a login for `user` is judged now (the state is then Judging); if
  // not, the terminal has been told to wait or the link closed.
  bool admit(const std::string& user);
  void onKeyLoginBegin(const net::KeyLoginBegin& begin);
  void onKeyLogin(const net::KeyLogin& login);
  bool holdsKey(const std::string& user, const net::LoginPublicKey& key);
  void onKeyRegister(const net::KeyRegister& request);
  void askToRetry(net::RetryReason reason, std::chrono::milliseconds after, const std::string& why);
  void judge(net::Login& login);
  void judgePassword(net::Login& login);
  void judged(bool accepted, const std::string& user, LoginBy by);
  void onStartGame();
  void onCacheReport(const net::CacheReport& report);
  bool cacheIsCurrent(const net::CacheReport& report, std::uint16_t verifyCode);
  // Queues frames until `upTo` bytes (at most the high water) are queued.
  void pump(std::size_t upTo = SIZE_MAX);
  void startPlaying(net::Delivery delivery);
  void onPlugData(const net::PlugData& data);
  // What the Top Ten holds from the game `inst` that has just ended.
  net::ResultNotice resultOf(std::uint32_t inst) const;
  void onInstanceEnd(std::uint32_t inst);
  void onDialogClosed(std::uint32_t inst);
  void refuseGame(net::ErrorCode code, const std::string& why);
  void log(const std::string& what) const;

  std::uint64_t id_;
  std::shared_ptr<net::Session> session_;
  ServerContext& ctx_;
  std::shared_ptr<net::Admission> admission_;  // this link's place in the connection counts
  State state_ = State::AwaitHello;
  WallClock::time_point connected_ = WallClock::now();
  std::string address_;  // the peer's address without the port
  std::string handle_;
  std::string describe_;
  std::uint32_t game_ = 0;
  std::uint16_t version_ = net::kOldestProtocolVersion;  // spoken with this terminal
  std::optional<std::uint16_t> gameScore_;               // the game's last smScore, as pitboss.dll keeps it
  std::optional<std::uint32_t> endedGame_;               // its InstanceEnd waits for its result to be safe
  net::GameStart gameStart_;
  std::set<std::uint32_t> dialogs_;  // instances whose dialog the terminal shows
  std::unique_ptr<FileDelivery> delivery_;
  int refusals_ = 0;  // refused logins and logins sent before the host said to retry
  std::optional<KeyAttempt> keyAttempt_;
  std::optional<LoginBy> loggedInBy_;
  bool keyOffered_ = false;  // a KeyRegister came on this link
  LoginThrottle::SteadyClock::time_point retryNotBefore_{};
};

}  // namespace dm::host

#endif
