// One link to a host, from login to the end of the game, on the UI thread.
//
// Threads: the Connector's network thread only hands each LinkEvent to the UI
// loop (Application::post), which wakes; everything else here — the protocol,
// the cache, loading dealdesk.dll, every entry point, every window — runs on
// the UI thread. PLUGPROCESS runs after every event the loop dispatched;
// PLUGCOMMAND once per message; a PLUGCOMMAND result of 2 ends the game:
// PLUGDESTROY, the host is told (InstanceEnd), and the terminal's window stays.
#ifndef DM_TERMINAL_SESSION_H
#define DM_TERMINAL_SESSION_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/connector.h"
#include "net/manifest.h"
#include "platform/sound/sound.h"
#include "terminal/bundle_cache.h"
#include "terminal/cache_writer.h"
#include "terminal/client_library.h"
#include "terminal/host_dialog.h"
#include "terminal/log_line.h"
#include "terminal/login_key.h"
#include "terminal/login_retry.h"
#include "terminal/rollback_guard.h"
#include "terminal/settings.h"
#include "terminal/terminal_window.h"
#include "terminal/trouble.h"

namespace dm::term {

// What the program does when a game has ended: end (the link closing then is
// no failure) or stay in its window, where a lost link is one.
enum class AfterGame { Exit, StayInWindow };

struct SessionOptions {
  std::string host;  // name or address to connect to
  std::uint16_t port = 0;
  std::string hostLabel;  // shown in the window, e.g. "example.org:7341";
                          // with loginForm: the host the form offers first
  std::string cacheKey;   // names the host's cache folder
  net::LoginMethod method = net::LoginMethod::Password;
  std::string user;
  std::string secret;  // wiped once the host has judged the login
  net::TransportChoice transport = net::TransportChoice::Auto;
  std::chrono::milliseconds connectTimeout{10000};
  std::vector<net::SigningPublicKey> trustedKeys;
  std::string knownHostsFile;
  std::string cacheRoot;
  AfterGame afterGame = AfterGame::StayInWindow;
  HostBounds bounds;
  // Host, user and password come from the window's login form (host and user
  // offered from the file, else from hostLabel and user) before connecting.
  bool loginForm = false;
  std::string rememberedLoginFile;
  // Key logins (login_key.h, key_hosts.h); both empty: none. A host on the
  // list is offered the key first, the password (if any) only when it refuses
  // the key; after a password login a host of protocol 3 or newer is offered
  // the key for later logins.
  std::string loginKeyFile;
  std::string keyHostsFile;
};

enum class Phase { LoginForm, Connecting, LoggingIn, Starting, Checking, Receiving, Playing, Ending, GameOver, Done };

class Session : public std::enable_shared_from_this<Session> {
 public:
  static std::shared_ptr<Session> create(SessionOptions options, TerminalWindow& window);
  ~Session();

  // Connects; the rest happens as the link's events arrive.
  void start();
  // Ends what runs (the game with PLUGDESTROY, the dialogs), closes the link
  // and makes the session done with exit status 0.
  void quit();
  // Ends the running game as closing its window does (the host hears of it
  // and records what it records), then ends as quit() does.
  void quitGame();
  // Asks the host for a new game after one has ended.
  void playAgain();
  // Ends everything as quit() does, with exit status 1 and `line` to show;
  // `trouble` says what kind of failure it is, for the window.
  void fail(const std::string& line, Trouble trouble = Trouble::HostFault);

  Phase phase() const { return phase_; }
  bool done() const { return phase_ == Phase::Done; }
  // 0, or 1 after a failure; failure() then holds the one line to show.
  int exitStatus() const { return failure_.empty() ? 0 : 1; }
  const std::string& failure() const { return failure_; }
  Trouble trouble() const { return trouble_; }

  // The game window of the running game (a top-level form owned by the
  // terminal's window), or nullptr.
  ui::Form* gameWindow() const;
  // The host dialog on the screen (the newest), or nullptr.
  HostDialog* dialog() const;
  std::size_t dialogCount() const { return dialogs_.size(); }
  // Runs PLUGPROCESS of the running game now, as after an event.
  void stepGame();
  // Destroys a game window still alive (PLUGDESTROY), once no modal box of it
  // is on the stack; call when the loop has ended.
  void release();

 private:
  Session(SessionOptions options, TerminalWindow& window);

  void askLogin();
  void submitLogin();
  void connect();
  void onLinkEvent(net::LinkEvent& event);
  void onLinkUp(const net::LinkUp& up);
  void onLinkDown(const net::LinkDown& down);
  void onMessage(net::Message& message);
  bool allowedBeforeLogin(const net::Message& message) const;
  void onLoginResult(const net::LoginResult& result);
  void onLoginRetry(const net::LoginRetry& retry);
  // Whether this login goes with the key; says why not when the host is on the list.
  bool useKey(std::uint16_t version);
  net::Message loginMessage() const;
  void onKeyChallenge(const net::KeyChallenge& challenge);
  // The host refused the key: it is off the list; the password, if any, follows.
  void keyRefused(const std::string& text);
  void offerKey();
  void onKeyRegisterResult(const net::KeyRegisterResult& result);
  void onManifest(const net::Manifest& manifest);
  void onDeliveryBegin(const net::DeliveryBegin& begin);
  void onFileBegin(const net::FileBegin& begin);
  void onFileChunk(net::FileChunk& chunk);
  void onFileEnd(const net::FileEnd& end);
  // Takes the ended files whose hash is done (all of them, waiting, when
  // `wait`) in the order they ended: checked into verified_, or refused.
  // False once one is refused.
  bool takeHashedFiles(bool wait);
  void showProgress(bool now);
  void onGameStart(const net::GameStart& start);
  void onPlugData(const net::PlugData& data);
  void onDialogShow(const net::DialogShow& show);
  void onInstanceEnd(const net::InstanceEnd& end);
  void onResultNotice(const net::ResultNotice& notice);

  bool loadClientModule(std::string& error);
  void takeSounds(snd::SoundFiles& sounds);
  void afterEvent();
  void endGame();
  void destroyGame();
  void closeDialog(std::uint32_t inst);
  // The game's dialogs go with it: each is closed here and at the host.
  void closeGameDialogs();
  void noteScore(const net::Bytes& bytes);
  std::string gameOverText() const;
  // Refuses what the host sent: tells it, shows `line` and ends with status 1.
  void refuse(const std::string& line, Trouble trouble = Trouble::HostFault);
  void finish();
  void setPhase(Phase phase, const std::string& state);
  void log(const std::string& line) const;

  SessionOptions options_;
  TerminalWindow& window_;
  std::unique_ptr<net::Connector> connector_;
  Phase phase_ = Phase::Connecting;
  std::string failure_;
  Trouble trouble_ = Trouble::None;
  // Set on the network thread when the pinned certificate did not match.
  std::shared_ptr<std::atomic<bool>> certificateRefused_ = std::make_shared<std::atomic<bool>>(false);
  std::string hostSays_;
  std::string handle_;
  LoginRetry loginRetry_;
  std::uint16_t spoken_ = 0;  // the protocol version of this link
  std::optional<LoginKey> key_;
  bool keyLogin_ = false;    // the login underway signs the host's challenge
  bool keyOffered_ = false;  // a KeyRegister awaits its answer

  std::string certificate_;  // the host's pinned fingerprint on a TLS link
  std::unique_ptr<BundleCache> cache_;
  std::unique_ptr<RollbackGuard> guard_;
  std::optional<net::BundleManifest> manifest_;
  std::uint64_t deliveryTotal_ = 0, deliveryDone_ = 0;
  ui::Millis progressShown_ = 0;  // when the progress bar last moved
  FileHashers hashers_;           // before the files: they hand their pieces to it
  std::unique_ptr<IncomingFile> incoming_;
  // Files the host has ended whose hash may still be running, with the host's
  // hash and the bytes delivered when they ended.
  struct EndedFile {
    std::unique_ptr<IncomingFile> file;
    net::Sha256 hostHash;
    std::uint64_t doneAtEnd;
  };
  std::vector<EndedFile> ended_;
  VerifiedFiles verified_;  // this start's checked bytes, used instead of reading the cache again
  CacheWriter writer_{[](const std::string& line) { logLine(line); }};
  std::uint16_t filesAnnounced_ = 0, filesBegun_ = 0;

  std::unique_ptr<ClientLibrary> library_;
  std::uint32_t game_ = 0;
  std::optional<std::uint32_t> aliveGame_;                 // PLUGINIT ran, PLUGDESTROY not yet
  std::optional<std::string> hostResult_;                  // the host's ResultNotice of this game
  std::uint16_t protocolVersion_ = net::kProtocolVersion;  // offered in Hello
  std::optional<std::uint16_t> sentScore_;                 // what this game's smScore told the host
  bool quitAfterGame_ = false;                             // quitGame() waits for the host to end the game
  bool endPending_ = false;                                // PLUGCOMMAND said 2 while a modal box ran
  std::map<std::uint32_t, std::unique_ptr<HostDialog>> dialogs_;
};

}  // namespace dm::term

#endif
