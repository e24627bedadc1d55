/*
 * Runs the host's side of one terminal's link, from greeting through login to the game. Frames
 * enter at onMessage, where `state_` decides which kinds are acceptable; the handlers move it on,
 * and a frame that does not fit closes the link. A login passes `admit`, is checked by password,
 * token or key, and ends in `judged`, password checks running in the hash pool and posting their
 * result back. A started game waits for the terminal's cache report, then delivers files if needed
 * and passes plug-in data to the runtime. The runtime answers through sendToTerminal and
 * instanceEnded.
 */
#include "host/caller.h"

#include <sodium.h>
#include <unistd.h>

#include <asio/post.hpp>

#include "common/plug_message.h"
#include "common/project_version.h"
#include "common/top_ten_table.h"
#include "host/account_name.h"
#include "host/host_metrics.h"
#include "host/log.h"
#include "host/password_hash.h"
#include "net/login_key.h"
#include "net/manifest.h"
#include "net/sha256.h"

namespace dm::host {

namespace {

// Delivery keeps about this much queued ahead of the socket, or half the
// caller's output bound if that is less.
constexpr std::size_t kDeliveryHighWater = 512 * 1024;

// Overwrites the characters before dropping them; sodium_memzero is used because a compiler may
// leave out a plain fill of memory that is not read again.
void wipe(std::string& s) {
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

// Cuts at the last colon, so colons within the address itself survive: "host:4000" gives "host".
// Without a colon the whole text is kept.
std::string addressOf(const std::string& peer) {
  auto colon = peer.rfind(':');
  return colon == std::string::npos ? peer : peer.substr(0, colon);
}

std::int64_t unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The list must follow the order of LoginBy, whose value is the index; there is no range check.
const char* loginByName(int by) {
  static const char* const names[] = {"password", "token", "key"};
  return names[by];
}

// Reading stops once 1 MiB is held, which is 256 full buffers of 4096 bytes, so a huge file cannot
// fill the memory.
std::optional<net::Bytes> readWholeFile(const std::string& path) {
  int fd = net::openRegularFile(path);
  if (fd < 0) return std::nullopt;
  net::Bytes out;
  std::uint8_t buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && out.size() < (1u << 20)) out.insert(out.end(), buf, buf + n);
  ::close(fd);
  // `n` still holds the result of the last read: 0 at the end of the file, negative when reading
  // failed. A partly read file is not returned.
  if (n < 0) return std::nullopt;
  return out;
}

}  // namespace

// Callers are made through here because `start` and judgePassword use shared_from_this, which
// needs a shared_ptr that already owns the object.
std::shared_ptr<Caller> Caller::create(std::uint64_t id, std::shared_ptr<net::Session> session, ServerContext& context,
                                       std::shared_ptr<net::Admission> admission) {
  return std::shared_ptr<Caller>(new Caller(id, std::move(session), context, std::move(admission)));
}

Caller::Caller(std::uint64_t id, std::shared_ptr<net::Session> session, ServerContext& context,
               std::shared_ptr<net::Admission> admission)
    : id_(id), session_(std::move(session)), ctx_(context), admission_(std::move(admission)) {
  // Without the port, so that the login throttle sees a terminal that connects again as the same
  // address. The parameter was moved from above; the body has to use `session_`.
  address_ = addressOf(session_->peer());
  hostMetrics().callersConnected.add(1);
  describe_ = "caller " + std::to_string(id_) + " " + session_->peer();
}

// Takes back the 1 the constructor added, so the gauge follows the number of living callers.
Caller::~Caller() { hostMetrics().callersConnected.add(-1); }

// The limits are set before the session starts, so they hold from the first frame. The handlers
// given to it hold `self`, which keeps the caller alive as long as the session keeps them.
void Caller::start() {
  auto self = shared_from_this();
  if (admission_) {
    // A weak pointer, so that waiting for an eviction does not keep a caller alive.
    admission_->onEvict([weak = weak_from_this()] {
      auto c = weak.lock();
      // Compares states by their order: those before a login is accepted must stay ahead of Lobby
      // in State, or a logged in caller could be evicted.
      if (!c || c->state_ >= State::Lobby) return;
      c->log("closed to make room: it had not logged in yet");
      c->session_->stop("closed to make room for a newer caller");
    });
  }
  session_->setInputTimeout(ctx_.settings.loginTimeout, net::InputTimeout::Fixed, net::ErrorCode::LoginTimeout,
                            "no login within " + std::to_string(ctx_.settings.loginTimeout.count()) + " ms");
  session_->setWriteTimeout(ctx_.settings.writeTimeout);
  session_->setOutputLimit(static_cast<std::size_t>(ctx_.settings.maxQueuedOutput));
  log(std::string("connected (") + (session_->link().transport() == net::Transport::Tls ? "TLS" : "plain") + ")");
  session_->start({
      [self](net::Message&& m) { self->onMessage(std::move(m)); },
      [self](const net::CloseInfo& info) { self->onClose(info); },
      [self] {
        // `pump` returns when enough is queued; this callback is what sets it going again.
        if (self->state_ == State::Delivering) self->pump();
      },
  });
}

void Caller::stop(const std::string& reason) { session_->stop(reason); }

void Caller::log(const std::string& what) const {
  const std::string id = std::to_string(id_);
  logLine(describe_ + ": " + what, {{"caller", id}, {"user", handle_}, {"peer", session_->peer()}});
}

const char* Caller::stateName(State s) {
  switch (s) {
    case State::AwaitHello: return "waiting for Hello";
    case State::AwaitLogin: return "waiting for Login";
    case State::AwaitKeySignature: return "waiting for KeyLogin";
    case State::Judging: return "judging a login";
    case State::Lobby: return "logged in";
    case State::AwaitCacheReport: return "waiting for CacheReport";
    case State::Delivering: return "delivering client files";
    case State::Playing: return "playing";
    case State::Gone: return "gone";
  }
  // Reached for a value outside the enum; the switch has no default.
  return "unknown";
}

// Frames that do not fit the state end the link instead of being skipped, and the text names both
// the frame and the state.
void Caller::outOfOrder(const net::Message& message) {
  std::string why =
      std::string(net::frameKindName(net::kindOf(message))) + " frame out of order while " + stateName(state_);
  log("closing the link: " + why);
  session_->fail(net::ErrorCode::Protocol, why, net::CloseCause::BadInput);
}

// Each case returns through its handler when the frame fits; what breaks out of the switch falls
// to outOfOrder. Errors from the terminal are just logged, and a Ping needs no answer here, but it
// may not come before Hello.
void Caller::onMessage(net::Message&& message) {
  // Frames can still arrive after onClose; none may start anything.
  if (state_ == State::Gone) return;
  if (std::holds_alternative<net::Ping>(message) && state_ != State::AwaitHello) return;
  if (auto* e = std::get_if<net::Error>(&message)) {
    log("the terminal reports: " + e->text);
    return;
  }
  switch (state_) {
    case State::AwaitHello:
      if (auto* h = std::get_if<net::Hello>(&message)) return onHello(*h);
      break;
    case State::AwaitLogin:
      if (auto* l = std::get_if<net::Login>(&message)) return onLogin(*l);
      // On a link that agreed on an older version, a key login counts as out of order.
      if (auto* b = std::get_if<net::KeyLoginBegin>(&message); b && version_ >= net::kKeyLoginVersion) {
        return onKeyLoginBegin(*b);
      }
      break;
    case State::AwaitKeySignature:
      if (auto* k = std::get_if<net::KeyLogin>(&message)) return onKeyLogin(*k);
      break;
    case State::Lobby:
      if (std::holds_alternative<net::StartGame>(message)) return onStartGame();
      // `keyOffered_` allows one registration for each link; a second closes it.
      if (auto* r = std::get_if<net::KeyRegister>(&message); r && version_ >= net::kKeyLoginVersion && !keyOffered_) {
        return onKeyRegister(*r);
      }
      if (auto* d = std::get_if<net::DialogClosed>(&message)) return onDialogClosed(d->instance);
      // Allowed in the lobby because the host may have ended the game while the terminal's own
      // InstanceEnd was on its way.
      if (auto* e = std::get_if<net::InstanceEnd>(&message)) return onInstanceEnd(e->instance);
      break;
    case State::AwaitCacheReport:
      if (auto* r = std::get_if<net::CacheReport>(&message)) return onCacheReport(*r);
      if (auto* d = std::get_if<net::DialogClosed>(&message)) return onDialogClosed(d->instance);
      if (auto* e = std::get_if<net::InstanceEnd>(&message)) return onInstanceEnd(e->instance);
      break;
    case State::Delivering:
      // A Top Ten dialog of the previous game may still be open and be closed now.
      if (auto* d = std::get_if<net::DialogClosed>(&message)) return onDialogClosed(d->instance);
      if (auto* e = std::get_if<net::InstanceEnd>(&message)) return onInstanceEnd(e->instance);
      break;
    case State::Playing:
      if (auto* p = std::get_if<net::PlugData>(&message)) return onPlugData(*p);
      if (auto* d = std::get_if<net::DialogClosed>(&message)) return onDialogClosed(d->instance);
      if (auto* e = std::get_if<net::InstanceEnd>(&message)) return onInstanceEnd(e->instance);
      break;
    // While a login is being judged, no other request is taken, so a second login cannot overtake
    // the first.
    case State::Judging:
    case State::Gone: break;
  }
  outOfOrder(message);
}

void Caller::onClose(const net::CloseInfo& info) {
  log("link closed: " + info.reason);
  if (info.cause == net::CloseCause::Backlog) boundHit("max-queued-output");
  // Set before the runtime hears of it: instanceEnded then leaves the state alone instead of
  // returning to the lobby, and sendToTerminal sends no result. The callerClosed hook comes last,
  // when this object has nothing left to do.
  state_ = State::Gone;
  delivery_.reset();
  ctx_.runtime.callerGone(*this);
  if (ctx_.callerClosed) ctx_.callerClosed(id_);
}

// Settles the version both sides speak. If the newest allowed here is 5, a terminal with 4 gets
// version 4, and one with 6 is refused.
void Caller::onHello(const net::Hello& hello) {
  auto problem = helloProblem(hello);
  // The setting can lower the newest version but not raise it above what this program speaks.
  const auto newest = static_cast<std::uint16_t>(std::min<int>(ctx_.settings.newestProtocol, net::kProtocolVersion));
  if (!problem && hello.version > newest) {
    problem = "protocol version " + std::to_string(hello.version) + " is not supported: this side speaks version " +
              std::to_string(newest);
  }
  if (problem) {
    log("refused: " + *problem);
    session_->fail(net::ErrorCode::IncompatibleVersion, *problem);
    return;
  }
  // Cut to 64 characters, as the terminal chooses this text.
  log("says hello: " + hello.program.substr(0, 64));
  version_ = std::min(hello.version, newest);
  session_->send(net::Hello{version_, "drawmaster-host " DM_PROJECT_VERSION});
  state_ = State::AwaitLogin;
}

void Caller::onLogin(net::Login& login) {
  // A login turned away here still carries its secret, which is wiped unread; `judge` sees to it
  // on the other path.
  if (!admit(login.user)) return wipe(login.secret);
  judge(login);
}

// Decides whether a login may be checked at all. True opens an attempt in the throttle, which must
// later be closed by `judged` or `abandoned`; false means the terminal has had its answer.
bool Caller::admit(const std::string& user) {
  auto now = LoginThrottle::SteadyClock::now();
  if (now < retryNotBefore_) {
    auto early = std::chrono::duration_cast<std::chrono::milliseconds>(retryNotBefore_ - now);
    log("login sent " + std::to_string(early.count()) + " ms before the host said to try again");
    // Coming too early counts as a refusal on this link, without reaching the shared throttle.
    // Told to wait 500 ms and back after 300, the terminal is told to wait 200 more.
    if (++refusals_ >= ctx_.settings.loginAttempts) {
      session_->fail(net::ErrorCode::Refused, "too many failed logins");
    } else {
      askToRetry(net::RetryReason::Busy, early, "the host asked to wait before trying again");
    }
    return false;
  }
  auto answer = ctx_.throttle.arrive(address_, user, now);
  if (answer.verdict == LoginThrottle::Verdict::Throttled) {
    askToRetry(net::RetryReason::Throttled, answer.wait, "failed logins from here hold the next one back");
    return false;
  }
  if (answer.verdict == LoginThrottle::Verdict::Busy) {
    askToRetry(net::RetryReason::Busy, ctx_.hashPool.expectedWait(),
               "a login from this address or for this account is being checked");
    return false;
  }
  // Set before the check begins, since `judged` acts only on a caller in this state.
  state_ = State::Judging;
  if (admission_) admission_->loginUnderway();
  return true;
}

// The challenge is this link's alone and answers one KeyLogin: a signature
// seen anywhere else, or again, proves nothing.
void Caller::onKeyLoginBegin(const net::KeyLoginBegin& begin) {
  // The account is not looked up here, so an unknown name gets a challenge like any other. User
  // and key are kept, because the KeyLogin that follows is checked against them.
  keyAttempt_ = KeyAttempt{begin.user, begin.key, net::freshLoginChallenge()};
  state_ = State::AwaitKeySignature;
  session_->send(net::KeyChallenge{keyAttempt_->challenge});
}

void Caller::onKeyLogin(const net::KeyLogin& login) {
  // Copied and cleared before anything can fail, so this challenge is used up even if `admit` says
  // no; the terminal then has to ask for a new one. AwaitKeySignature guarantees that an attempt
  // is set.
  const KeyAttempt attempt = *keyAttempt_;
  keyAttempt_.reset();
  state_ = State::AwaitLogin;
  if (!admit(attempt.user)) return;
  // On TLS the terminal signs the certificate it pinned: a host in between,
  // with a certificate of its own, cannot pass the signature on.
  const std::string identity = session_->link().transport() == net::Transport::Tls ? ctx_.tlsFingerprint : "";
  const net::Bytes statement = net::keyLoginStatement(attempt.challenge, identity, attempt.user, attempt.key);
  const std::string fingerprint = net::loginKeyFingerprint(attempt.key);
  // The signature is checked before the store is asked. Whichever of the two fails, the terminal
  // gets the same refusal; the log tells them apart.
  bool ok = net::keyLoginSignatureValid(login.signature, statement, attempt.key);
  if (!ok) {
    log("key login for '" + attempt.user.substr(0, 40) + "' refused: the signature does not fit this link's challenge");
  } else if (!holdsKey(attempt.user, attempt.key)) {
    ok = false;
    log("key login for '" + attempt.user.substr(0, 40) + "' refused: the account holds no key " + fingerprint);
  } else {
    ctx_.accounts.keyUsed(attempt.user, attempt.key, unixSeconds());
  }
  // Called for every outcome, so that the attempt opened by `admit` is closed.
  judged(ok, attempt.user, LoginBy::Key);
}

// A name that breaks the rules for account names is answered without asking the store.
bool Caller::holdsKey(const std::string& user, const net::LoginPublicKey& key) {
  if (accountNameProblem(user)) return false;
  for (const auto& k : ctx_.accounts.keysOf(user)) {
    if (k.publicKey == key) return true;
  }
  return false;
}

void Caller::onKeyRegister(const net::KeyRegister& request) {
  // Set ahead of the checks, so a refused request uses up the one try as well.
  keyOffered_ = true;
  const std::string fingerprint = net::loginKeyFingerprint(request.key);
  // A key proves only what a password proved before it: a key login adds no key.
  if (loggedInBy_ != LoginBy::Password) {
    log("login key " + fingerprint + " not registered: the caller did not log in with a password");
    return session_->send(
        net::KeyRegisterResult{net::KeyRegistration::Refused, "keys are registered after a password login"});
  }
  const auto most = static_cast<std::size_t>(ctx_.settings.maxKeysPerAccount);
  switch (ctx_.accounts.addKey(handle_, request.key, most, unixSeconds())) {
    case KeyChange::Done:
      log("login key " + fingerprint + " registered");
      return session_->send(net::KeyRegisterResult{net::KeyRegistration::Added, "the host keeps this terminal's key"});
    case KeyChange::AlreadyThere:
      return session_->send(net::KeyRegisterResult{net::KeyRegistration::Known, "the host holds this key already"});
    case KeyChange::TooMany:
      boundHit("max-keys-per-account");
      log("login key " + fingerprint + " not registered: the account holds " + std::to_string(most) +
          " keys already (--max-keys-per-account)");
      return session_->send(net::KeyRegisterResult{
          net::KeyRegistration::Refused,
          "the account holds " + std::to_string(most) + " keys already; the host's operator can revoke one"});
    // Covers a failing store and also an account removed since this caller logged in.
    default:
      log("login key " + fingerprint + " not registered: the account database refused it");
      return session_->send(net::KeyRegisterResult{net::KeyRegistration::Refused, "the host could not keep the key"});
  }
}

// Answers a login that was not judged, and takes the state back so that another may follow. The
// terminal is given a general text; `why` goes to the log.
void Caller::askToRetry(net::RetryReason reason, std::chrono::milliseconds after, const std::string& why) {
  // A wait of zero becomes 1 ms, so a retry is never asked for at once.
  after = std::max(after, std::chrono::milliseconds(1));
  log("login not judged, retry in " + std::to_string(after.count()) + " ms: " + why);
  (reason == net::RetryReason::Busy ? hostMetrics().loginsBusy : hostMetrics().loginsThrottled).add();
  // `admit` holds the terminal to this time.
  retryNotBefore_ = LoginThrottle::SteadyClock::now() + after;
  // The caller is to wait that long, so its login deadline starts after it.
  session_->setInputTimeout(after + ctx_.settings.loginTimeout, net::InputTimeout::Fixed, net::ErrorCode::LoginTimeout,
                            "no login within " + std::to_string(ctx_.settings.loginTimeout.count()) + " ms");
  session_->send(net::LoginRetry{reason, static_cast<std::uint32_t>(after.count()),
                                 reason == net::RetryReason::Busy ? "the host is busy" : "too many failed logins"});
  state_ = State::AwaitLogin;
}

void Caller::judge(net::Login& login) {
  if (login.method == net::LoginMethod::Token) {
    // Without a configured token the test is false, and the login is refused like one with a wrong
    // token.
    bool ok = ctx_.token && ctx_.token->redeem(login.user, login.secret);
    wipe(login.secret);
    return judged(ok, login.user, LoginBy::Token);
  }
  judgePassword(login);
}

// Hands the slow check to the hash pool and returns with the state still Judging. The job has its
// own copies of user and hash and takes over the secret, because `login` is gone by the time it
// runs; `self` keeps the caller alive until then.
void Caller::judgePassword(net::Login& login) {
  bool nameOk = !accountNameProblem(login.user);
  std::optional<std::string> stored = nameOk ? ctx_.accounts.hashOf(login.user) : std::nullopt;
  auto self = shared_from_this();
  HashPool::Job job;
  // The number of attempts from this address goes along as the job's weight; a waiting job can
  // lose its place to one from an address with fewer.
  job.weight = ctx_.throttle.attemptsFrom(address_);
  // A missing account is checked against a decoy hash, so it takes as long to refuse.
  job.run = [self, stored = std::move(stored), user = login.user, secret = std::move(login.secret)]() mutable {
    // verifyPassword stands first in the condition so that it runs for a missing account too; the
    // other way round, `&&` would skip it.
    bool ok = verifyPassword(stored ? *stored : decoyHash(), secret) && stored.has_value();
    wipe(secret);
    // The result is posted to the event loop because `judged` changes the state and sends, which
    // is not for a pool thread to do.
    asio::post(self->ctx_.io, [self, ok, user] { self->judged(ok, user, LoginBy::Password); });
  };
  job.turnedAway = [self, user = login.user] {
    asio::post(self->ctx_.io, [self, user] {
      // Comes before the state test: the attempt has to be closed even if the link has gone. Being
      // abandoned, it is not reported as a failed login.
      self->ctx_.throttle.abandoned(self->address_, user);
      if (self->state_ != State::Judging) return;
      self->log("login check turned away for one from an address with fewer attempts");
      self->askToRetry(net::RetryReason::Busy, self->ctx_.hashPool.expectedWait(), "the password checks are all taken");
    });
  };
  wipe(login.secret);
  // When the pool does not take the job, neither of its functions is relied on; the attempt is
  // closed and answered here.
  if (!ctx_.hashPool.submit(std::move(job))) {
    ctx_.throttle.abandoned(address_, login.user);
    askToRetry(net::RetryReason::Busy, ctx_.hashPool.expectedWait(),
               "the " + std::to_string(ctx_.hashPool.maxQueued()) + " places for password checks are all taken");
  }
}

// Every admitted check ends here, also when the caller has gone meanwhile: the
// attempt counts either way.
void Caller::judged(bool accepted, const std::string& user, LoginBy by) {
  ctx_.throttle.judged(address_, user, accepted, LoginThrottle::SteadyClock::now());
  // The link closed while the check ran, so nobody is left to answer.
  if (state_ != State::Judging) return;
  const char* how = loginByName(static_cast<int>(by));
  if (!accepted) {
    ++refusals_;
    hostMetrics().loginsRefused.add();
    log(std::string("login refused (") + how + ") for '" + user.substr(0, 40) + "'");
    // With loginAttempts at 3, the third refusal closes the link in place of a LoginResult.
    if (refusals_ >= ctx_.settings.loginAttempts) {
      boundHit("login-attempts");
      session_->fail(net::ErrorCode::Refused, "too many failed logins");
      return;
    }
    // The text does not say whether the name exists.
    session_->send(net::LoginResult{net::LoginStatus::Refused, by == LoginBy::Key
                                                                   ? "the host does not take this key for that account"
                                                                   : "wrong user name or password"});
    state_ = State::AwaitLogin;
    return;
  }
  hostMetrics().loginsOk.add();
  if (admission_) admission_->loggedIn();
  // Frames up to the full size are accepted from here on, after the login.
  session_->setMaxFrameBody(net::kMaxFrameBody);
  handle_ = user;
  loggedInBy_ = by;
  // Log lines from now on carry the account name. This and `handle_` are set before `attach`,
  // which is given this caller.
  describe_ = "caller " + std::to_string(id_) + " " + handle_ + "@" + session_->peer();
  ctx_.runtime.attach(*this);
  // Replaces the fixed login deadline with one that starts again at each frame.
  session_->setInputTimeout(ctx_.settings.idleTimeout, net::InputTimeout::ResetOnFrame, net::ErrorCode::IdleTimeout,
                            "idle for more than " + std::to_string(ctx_.settings.idleTimeout.count()) + " ms");
  log(std::string("logged in (") + how + ")");
  session_->send(net::LoginResult{net::LoginStatus::Accepted, handle_});
  state_ = State::Lobby;
}

// Ends the link, not just the game. If an instance is running already, onClose leaves it to the
// runtime's callerGone.
void Caller::refuseGame(net::ErrorCode code, const std::string& why) {
  log("the game does not start: " + why);
  session_->fail(code, why);
}

// Starts the game on the host, then sends the signed manifest so that the terminal can report
// which client files it has. The GameStart frame is prepared here but waits in `gameStart_` until
// startPlaying knows how the files got there.
void Caller::onStartGame() {
  std::string error;
  auto started = ctx_.runtime.startGame(*this, kGameModule, error);
  if (!started) return refuseGame(net::ErrorCode::Internal, "the game cannot be started: " + error);
  game_ = started->inst;
  hostMetrics().gamesStarted.add();
  gameStart_ = net::GameStart{started->inst, started->title, started->clientModule, net::Delivery::CacheCurrent};
  // The module's name comes from the game; it must be one of the bundle's files, as the terminal
  // gets nothing else.
  if (!net::isBundleFileName(started->clientModule)) {
    return refuseGame(net::ErrorCode::Internal, "the game names '" + started->clientModule + "' as its client module");
  }
  auto manifest = readWholeFile(ctx_.dataDir + "/" + std::string(net::kManifestFile));
  auto signature = readWholeFile(ctx_.dataDir + "/" + std::string(net::kManifestSignatureFile));
  if (!manifest || !signature) {
    return refuseGame(net::ErrorCode::MissingFile,
                      "the host has no signed client bundle (dealdesk.manifest): its operator must run "
                      "drawmaster-host init");
  }
  session_->send(net::Manifest{std::move(*manifest), std::move(*signature)});
  state_ = State::AwaitCacheReport;
}

// True if the game's own check gave 0 and every bundle file has the same SHA-256 on both sides.
// One file that is missing on either side, or differs, is enough for a delivery.
bool Caller::cacheIsCurrent(const net::CacheReport& report, std::uint16_t verifyCode) {
  bool current = verifyCode == 0;
  for (auto name : net::kBundleFiles) {
    auto mine = ctx_.clientFiles.ofPath(ctx_.dataDir + "/" + std::string(name));
    auto cached = std::find_if(report.files.begin(), report.files.end(),
                               [&](const net::CachedFile& f) { return f.name == name; });
    if (!mine || cached == report.files.end() || cached->sha256 != mine->sha256) current = false;
  }
  return current;
}

void Caller::onCacheReport(const net::CacheReport& report) {
  // All names are checked before the game sees the report.
  for (const auto& f : report.files) {
    if (!net::isBundleFileName(f.name)) {
      std::string why = "CacheReport names '" + f.name.substr(0, 40) + "', which is not a client file";
      log("closing the link: " + why);
      return session_->fail(net::ErrorCode::Protocol, why, net::CloseCause::BadInput);
    }
  }
  std::uint16_t code = ctx_.runtime.verifyClient(game_, report);
  // The check may have ended the instance. instanceEnded has then set the state already, and there
  // is nothing to deliver.
  if (!ctx_.runtime.hasInstance(game_)) return;
  if (cacheIsCurrent(report, code)) {
    log("the cached client files are current");
    return startPlaying(net::Delivery::CacheCurrent);
  }
  std::uint32_t total = ctx_.runtime.clientSize(game_);
  std::vector<std::string> names = ctx_.runtime.clientFileNames(game_);
  std::string problem;
  delivery_ = FileDelivery::open(ctx_.dataDir, names, ctx_.clientFiles, problem);
  if (!delivery_) return refuseGame(net::ErrorCode::MissingFile, problem);
  log("delivering " + std::to_string(names.size()) + " client files, " + std::to_string(total) + " bytes");
  {
    // The announcement and the first chunk leave in one write, at once; the
    // rest is queued behind them while the terminal wakes up to read.
    net::Session::Batch batch(*session_);
    session_->send(net::DeliveryBegin{total, delivery_->fileCount()});
    // Has to come before `pump`, whose loop runs in this state only.
    state_ = State::Delivering;
    pump(net::kFileChunkSize);
  }
  // If the first call already sent everything, the state is Playing and this one does nothing.
  pump();
}

// Queues file frames until the mark is reached, then leaves the rest to the session's callback.
// With maxQueuedOutput at 256 KiB the mark is 128 KiB; the other half is room for the last frame,
// which may pass the mark, and for other messages.
void Caller::pump(std::size_t upTo) {
  std::size_t highWater = std::min(kDeliveryHighWater, static_cast<std::size_t>(ctx_.settings.maxQueuedOutput) / 2);
  highWater = std::min(highWater, upTo);
  // Tested anew for each frame, because sending can stop the session.
  while (state_ == State::Delivering && !session_->stopped() && session_->queuedBytes() < highWater) {
    auto frame = delivery_->nextFrame();
    if (!frame) {
      // No frame left means that all files are queued. GameStart is queued behind them, so the
      // terminal has the files when it reads it.
      delivery_.reset();
      return startPlaying(net::Delivery::Delivered);
    }
    session_->sendRaw(std::move(*frame));
  }
}

// Both ways to a game meet here, with the cache current or after a delivery; the terminal learns
// which from the frame.
void Caller::startPlaying(net::Delivery delivery) {
  gameStart_.delivery = delivery;
  session_->send(gameStart_);
  state_ = State::Playing;
}

void Caller::onPlugData(const net::PlugData& data) {
  // After a game has ended `game_` is 0, so old instance numbers do not match either.
  if (data.instance != game_) {
    std::string why = "PlugData for instance " + std::to_string(data.instance) + ", which is not this caller's game";
    log("closing the link: " + why);
    return session_->fail(net::ErrorCode::Protocol, why, net::CloseCause::BadInput);
  }
  const PlugMessageReader message(data.message.data(), static_cast<std::uint16_t>(data.message.size()));
  // The score is noted in passing and the message still goes to the game below. A later score
  // replaces an earlier one, so the last one reported is what resultOf uses.
  if (message.code() == smScore && message.score()) {
    // Once a game, so that a caller sending scores over and over fills no log.
    if (!gameScore_) log("the game reports a score of " + std::to_string(*message.score()) + " credits");
    gameScore_ = *message.score();
  }
  ctx_.runtime.deliver(data.instance, data.message);
}

// pitboss.dll has entered the game's score (if it had one) in TOPBOARD.DAT, in
// the data folder, while it was destroyed just before: the table says the rest.
net::ResultNotice Caller::resultOf(std::uint32_t inst) const {
  net::ResultNotice notice;
  notice.instance = inst;
  // The score is optional, so a game that reported 0 credits is not taken for one without a score.
  if (!gameScore_) {
    notice.text = "No score went to the Top Ten: the game ended without Exit.";
    return notice;
  }
  notice.score = *gameScore_;
  const std::string credits = std::to_string(notice.score) + " credits";
  TTopTenTable table;
  if (table.LoadTopTen(ctx_.dataDir + "/" + kTopTenFileName) == TopTenLoad::Unreadable) {
    notice.outcome = net::ResultOutcome::Unreadable;
    notice.text = "The host could not read its Top Ten to say where your " + credits + " stand.";
    return notice;
  }
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    // Cut to the length the table keeps; a longer handle would otherwise never match its own
    // entry.
    const std::string_view kept = std::string_view(handle_).substr(0, kTopTenHandleCapacity);
    // The first entry with this handle and score wins, so of two equal ones the higher place is
    // told. Index 2 gives place 3.
    if (table.entries[i].Handle() == kept && table.entries[i].Score() == notice.score) {
      notice.outcome = net::ResultOutcome::Recorded;
      notice.place = static_cast<std::uint8_t>(i + 1);
      notice.text = "Your " + credits + " are number " + std::to_string(i + 1) + " in the Top Ten.";
      return notice;
    }
  }
  notice.outcome = net::ResultOutcome::NoPlace;
  notice.text = "Your " + credits + " did not reach the Top Ten (number 10 has " +
                std::to_string(table.entries.back().Score()) + ").";
  return notice;
}

void Caller::onInstanceEnd(std::uint32_t inst) {
  // 0 stands for no game, so an InstanceEnd for 0 must not match it.
  if (inst == game_ && game_ != 0) return ctx_.runtime.endFromTerminal(inst);
  if (dialogs_.count(inst)) return ctx_.runtime.closeDialog(inst);
  // The host may have ended it first; the two InstanceEnd frames crossed.
  log("InstanceEnd for instance " + std::to_string(inst) + ", which is not running, ignored");
}

void Caller::onDialogClosed(std::uint32_t inst) {
  if (dialogs_.count(inst)) return ctx_.runtime.closeDialog(inst);
  log("DialogClosed for instance " + std::to_string(inst) + ", which shows no dialog, ignored");
}

void Caller::sendToTerminal(const net::Message& message) {
  // Remembered so that a later DialogClosed or InstanceEnd for it is recognised; instanceEnded
  // removes it.
  if (auto* d = std::get_if<net::DialogShow>(&message)) dialogs_.insert(d->instance);
  // The game's InstanceEnd goes out once its result is in the table: what the
  // table holds then is what the notice before it tells.
  if (auto* e = std::get_if<net::InstanceEnd>(&message); e && endedGame_ && e->instance == *endedGame_) {
    // The notice goes ahead of the InstanceEnd sent below. Terminals with an older version get the
    // InstanceEnd alone.
    if (version_ >= net::kResultNoticeVersion && state_ != State::Gone) {
      const net::ResultNotice notice = resultOf(e->instance);
      log("result of instance " + std::to_string(e->instance) + ": " + notice.text);
      session_->send(notice);
    }
    // Cleared even if no notice was sent, so that the next game does not inherit this one's score.
    endedGame_.reset();
    gameScore_.reset();
  }
  session_->send(message);
}

// Must be called before the InstanceEnd goes through sendToTerminal, which recognises the game by
// the `endedGame_` set here. The score is kept until then. For a dialog's instance, only its entry
// is removed.
void Caller::instanceEnded(std::uint32_t inst) {
  dialogs_.erase(inst);
  if (inst == game_) {
    endedGame_ = inst;
    game_ = 0;
    hostMetrics().gamesEnded.add();
    // A delivery still under way is dropped; with the state changed below, `pump` does not touch
    // it again.
    delivery_.reset();
    if (state_ != State::Gone) state_ = State::Lobby;
  }
}

}  // namespace dm::host
