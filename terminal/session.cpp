/*
 * Takes the terminal from login through a game to its end, as a state machine over phase_. The
 * connector's events are posted to the UI thread, where onLinkEvent() hands them to a handler that
 * checks them against the phase. A full run passes through login, signed manifest, cache report,
 * file delivery, PLUGINIT, play and InstanceEnd; playAgain() then returns to Starting on the same
 * link. refuse() tells the host why and calls fail(), which keeps the reason and calls finish(),
 * and after that link events are ignored. Tasks posted for later hold a weak_ptr, so they do
 * nothing once the session is gone.
 */
#include "terminal/session.h"

#include <iostream>

#include "common/plug_message.h"
#include "common/project_version.h"
#include "platform/platform_abi.h"
#include "platform/sound/sound.h"
#include "terminal/host_address.h"
#include "terminal/key_hosts.h"
#include "terminal/known_hosts.h"
#include "terminal/log_line.h"
#include "terminal/password.h"
#include "terminal/term_services.h"
#include "terminal/verified_file.h"

namespace dm::term {

namespace {

constexpr const char* kProgram = "drawmaster " DM_PROJECT_VERSION;

// Rounds up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB; 0 stays 0 KB.
std::string kilobytes(std::uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KB"; }

// Joins several lambdas into one callable, so that std::visit picks a branch by the type held. A
// generic lambda among them takes the types that have no branch of their own.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// weak_from_this() yields nothing until a shared_ptr owns the session, so the work that needs it
// waits for start() and is not done in the constructor.
std::shared_ptr<Session> Session::create(SessionOptions options, TerminalWindow& window) {
  return std::shared_ptr<Session>(new Session(std::move(options), window));
}

Session::Session(SessionOptions options, TerminalWindow& window) : options_(std::move(options)), window_(window) {
  window_.setHost(options_.hostLabel);
  window_.onPlayAgain = [this] { playAgain(); };
}

Session::~Session() {
  // The hook and the sender both capture `this` and are held outside the session, so they are
  // cleared before any member goes.
  ui::app().setAfterEventHook({});
  TermServices::instance().setSender({});
  connector_.reset();
  wipe(options_.secret);
}

void Session::log(const std::string& line) const { logLine(line); }

// An empty state changes the phase alone and leaves the window's line standing.
void Session::setPhase(Phase phase, const std::string& state) {
  phase_ = phase;
  if (!state.empty()) window_.setState(state);
}

void Session::start() {
  ui::app().setAfterEventHook([this] { afterEvent(); });
  // The module expects the form itself, as exlib.h says, not its handle.
  TermServices::instance().setWindow(reinterpret_cast<std::uintptr_t>(static_cast<ui::Form*>(&window_)));
  TermServices::instance().setSender([this](std::uint32_t inst, net::Bytes bytes) {
    // What the module sends passes through here, and the score has to be read before the bytes are
    // moved into the frame.
    noteScore(bytes);
    if (connector_) connector_->send(net::PlugData{inst, std::move(bytes)});
  });
  // With the form, connecting waits until submitLogin() has a host, a port and a user name.
  if (options_.loginForm) return askLogin();
  connect();
}

void Session::askLogin() {
  RememberedLogin offer = loadRememberedLogin(options_.rememberedLoginFile);
  // A host given in the options wins over the remembered one; for the user name it is the other
  // way round.
  if (!options_.hostLabel.empty()) offer.host = options_.hostLabel;
  if (offer.user.empty()) offer.user = options_.user;
  setPhase(Phase::LoginForm, "Log in to a host");
  window_.onLogIn = [this] { submitLogin(); };
  window_.showLogin(offer);
}

void Session::submitLogin() {
  // connect() moves the phase on, so a second submit while a connection is being made does
  // nothing.
  if (phase_ != Phase::LoginForm) return;
  LoginPanel& form = window_.login();
  const std::string typed = form.host(), user = form.user();
  std::string host;
  std::uint16_t port = 0;
  // Each check that fails puts a note in the form and returns with the options untouched, so the
  // user can correct the input and submit again.
  if (typed.empty()) return form.setNote("Type the host's name (HOST or HOST:PORT).", true);
  if (auto problem = splitHostPort(typed, host, port)) return form.setNote(*problem, true);
  if (user.empty()) return form.setNote("Type your user name on that host.", true);
  // Not being able to remember the login is only logged; the login itself goes on.
  if (auto problem = saveRememberedLogin(options_.rememberedLoginFile, {typed, user})) log(*problem);
  options_.host = host;
  options_.port = port;
  options_.hostLabel = hostLabel(host, port);
  options_.cacheKey = options_.hostLabel;
  options_.user = user;
  // The password is taken only after the other fields have passed, so a mistyped host does not
  // cost the user the password already typed.
  options_.secret = form.takePassword();
  window_.hideLogin();
  window_.setHost(options_.hostLabel);
  connect();
}

// Runs again from onLinkDown() when a host refuses the protocol version, so the options are built
// afresh from the session's present state.
void Session::connect() {
  net::ConnectOptions o;
  o.host = options_.host;
  o.port = options_.port;
  o.transport = options_.transport;
  o.program = kProgram;
  o.protocolVersion = protocolVersion_;
  o.connectTimeout = options_.connectTimeout;
  o.maxFrameBody = options_.bounds.maxFrameBytes();
  // The callback carries its own known hosts and host name instead of `this`. The flag it sets
  // lets onLinkDown() report a changed host where the phase alone would say unreachable.
  o.checkCertificate = [knownHosts = KnownHosts(options_.knownHostsFile), host = options_.hostLabel,
                        refused = certificateRefused_](const std::string& fingerprint, std::string& refusal) mutable {
    if (auto problem = knownHosts.check(host, fingerprint)) {
      refusal = *problem;
      *refused = true;
      return net::CertificateVerdict::Refuse;
    }
    return net::CertificateVerdict::Accept;
  };
  setPhase(Phase::Connecting, "Connecting");
  std::weak_ptr<Session> weak = weak_from_this();
  // Counts the cost of messages that have been posted but not yet picked up by the UI thread; link
  // events that are no message cost 0. This keeps a fast host from filling memory while the UI
  // thread is busy.
  auto backlog = std::make_shared<HostBacklog>(options_.bounds.maxBacklogBytes());
  auto overrun = std::make_shared<std::atomic<bool>>(false);
  const int backlogKiB = options_.bounds.maxBacklogKiB;
  connector_ = std::make_unique<net::Connector>(std::move(o), [=](net::LinkEvent&& event) {
    const auto* message = std::get_if<net::Message>(&event);
    const std::size_t cost = message ? backlogCost(*message) : 0;
    if (!backlog->add(cost)) {
      // Only the first event over the limit posts the refusal, since exchange() returns false just
      // that once. Later ones are dropped without a word.
      if (overrun->exchange(true)) return;
      return ui::app().post([weak, backlogKiB] {
        if (auto self = weak.lock()) {
          self->refuse("the host sent more than the " + std::to_string(backlogKiB) +
                       " KiB the game could take in at once (--max-host-backlog): refused");
        }
      });
    }
    auto shared = std::make_shared<net::LinkEvent>(std::move(event));
    ui::app().post([weak, shared, backlog, cost] {
      // The room is given back as soon as the task runs, even if the session is gone by then.
      backlog->taken(cost);
      if (auto self = weak.lock()) self->onLinkEvent(*shared);
    });
  });
}

void Session::onLinkEvent(net::LinkEvent& event) {
  // Events posted before the session ended still arrive afterwards and are dropped here.
  if (done()) return;
  std::visit(Overloaded{[this](net::LinkUp& up) { onLinkUp(up); }, [this](net::LinkDown& down) { onLinkDown(down); },
                        [this](net::Message& message) { onMessage(message); }},
             event);
}

void Session::onLinkUp(const net::LinkUp& up) {
  // Left empty without TLS, which makes hostIdentity() fall back on the signing key. The same
  // value goes into the statement that a key login signs.
  certificate_ = up.tls ? up.fingerprint : "";
  spoken_ = up.protocolVersion;
  log("connected to " + up.peer + (up.tls ? " (TLS, " + up.fingerprint + ")" : "") + ", host program '" +
      up.hostProgram + "'");
  setPhase(Phase::LoggingIn, "Logging in as " + options_.user);
  keyLogin_ = useKey(up.protocolVersion);
  // The host is listed as knowing this terminal's key, yet the key cannot be used and there is no
  // password to fall back on. Failing here tells the user what to supply instead of sending an
  // empty password.
  if (!keyLogin_ && options_.secret.empty() && options_.method == net::LoginMethod::Password &&
      KeyHosts(options_.keyHostsFile).has(options_.hostLabel, options_.user)) {
    return fail("cannot log in with this terminal's key: give the password (--password-file, or at the prompt)",
                Trouble::LoginRefused);
  }
  connector_->send(loginMessage());
}

// True only if this user and host are listed, the protocol version has key logins and the key file
// loads. In the other cases loginMessage() builds the ordinary login.
bool Session::useKey(std::uint16_t version) {
  if (options_.method != net::LoginMethod::Password || options_.keyHostsFile.empty() ||
      !KeyHosts(options_.keyHostsFile).has(options_.hostLabel, options_.user)) {
    return false;
  }
  if (version < net::kKeyLoginVersion) {
    log("the host speaks protocol version " + std::to_string(version) +
        ", which has no key logins: using the password");
    return false;
  }
  std::string error;
  key_ = LoginKey::load(options_.loginKeyFile, error);
  if (!key_) log(error);
  return key_.has_value();
}

// Built anew at each call, so once keyLogin_ is cleared the same call gives the password login.
// Retries need the secret as well, which is why it is kept until the login is settled.
net::Message Session::loginMessage() const {
  if (keyLogin_) return net::KeyLoginBegin{options_.user, key_->publicKey()};
  return net::Login{options_.method, options_.user, options_.secret};
}

void Session::onKeyChallenge(const net::KeyChallenge& challenge) {
  if (phase_ != Phase::LoggingIn || !keyLogin_) return refuse("the host sent a key challenge out of turn");
  // The signature covers a statement made from the challenge, this link's certificate, the user
  // name and the public key, not the bare challenge.
  const net::Bytes statement =
      net::keyLoginStatement(challenge.challenge, certificate_, options_.user, key_->publicKey());
  connector_->send(net::KeyLogin{key_->sign(statement)});
}

void Session::keyRefused(const std::string& text) {
  // Has to be cleared before loginMessage() is called, which would otherwise build the same key
  // login again.
  keyLogin_ = false;
  // The entry goes so that a later start does not try the refused key again.
  if (auto problem = KeyHosts(options_.keyHostsFile).remove(options_.hostLabel, options_.user)) log(*problem);
  // The phase stays LoggingIn, so the answer to the password comes back through onLoginResult().
  // With keyLogin_ now false a second refusal ends there and cannot lead back here.
  if (!options_.secret.empty()) {
    log("the host did not take this terminal's key (" + text + "): logging in with the password");
    connector_->send(loginMessage());
    return;
  }
  loginRetry_.settled();
  window_.stopCountdown();
  fail("login refused: " + text + "; log in with the password once more and the terminal offers its key again",
       Trouble::LoginRefused);
}

void Session::offerKey() {
  std::string error;
  key_ = LoginKey::loadOrCreate(options_.loginKeyFile, error);
  // A key that cannot be loaded or made is no reason to stop: the login has already succeeded, and
  // only the later convenience is lost.
  if (!key_) return log(error + ": later logins need the password too");
  // Allows exactly one answer: onKeyRegisterResult() clears it and refuses a result that comes
  // while it is false.
  keyOffered_ = true;
  connector_->send(net::KeyRegister{key_->publicKey()});
}

void Session::onKeyRegisterResult(const net::KeyRegisterResult& result) {
  if (!keyOffered_) return refuse("the host answered a key registration that was never sent");
  keyOffered_ = false;
  if (result.outcome == net::KeyRegistration::Refused) {
    return log("the host did not register this terminal's key: " + result.text);
  }
  // Listed only after the host has taken the key, because useKey() goes by this list when it
  // decides to leave the password out.
  if (auto problem = KeyHosts(options_.keyHostsFile).add(options_.hostLabel, options_.user)) return log(*problem);
  log("this terminal's key " + net::loginKeyFingerprint(key_->publicKey()) + " is registered with " +
      options_.hostLabel + ": later logins need no password");
}

void Session::onLinkDown(const net::LinkDown& down) {
  // A host of an older protocol refuses the newest one: speak its own.
  if (down.versionRefused && phase_ == Phase::Connecting && protocolVersion_ > net::kOldestProtocolVersion) {
    --protocolVersion_;
    log("the host speaks an older protocol: connecting again with version " + std::to_string(protocolVersion_));
    // The refusal text belongs to the old attempt; if kept, fail() could add it to a later and
    // unrelated failure.
    hostSays_.clear();
    connector_.reset();
    return connect();
  }
  // With the game over and nothing more to do, a closed link is the normal end and no trouble.
  if (phase_ == Phase::GameOver && options_.afterGame == AfterGame::Exit) return finish();
  // The certificate is asked about first, because refusing it also drops the link while the phase
  // is still Connecting.
  const Trouble trouble = *certificateRefused_          ? Trouble::HostChanged
                          : phase_ == Phase::Connecting ? Trouble::Unreachable
                                                        : Trouble::LinkLost;
  fail(down.reason.empty() ? "the link to the host was closed" : down.reason, trouble);
}

// Before login a host has nothing to say but the login's result (or why it
// closes); a dialog or game message then is a host that means harm.
bool Session::allowedBeforeLogin(const net::Message& message) const {
  return std::holds_alternative<net::LoginResult>(message) || std::holds_alternative<net::LoginRetry>(message) ||
         std::holds_alternative<net::KeyChallenge>(message) || std::holds_alternative<net::Error>(message) ||
         std::holds_alternative<net::Ping>(message);
}

void Session::onMessage(net::Message& message) {
  if ((phase_ == Phase::Connecting || phase_ == Phase::LoggingIn) && !allowedBeforeLogin(message)) {
    return refuse("the host sent a " + std::string(net::frameKindName(net::kindOf(message))) +
                  " frame before login: refused");
  }
  // An Error frame ends nothing by itself: its text is kept in hostSays_, and fail() adds it to
  // the reason. The generic last branch catches the frame types that have no branch above it.
  std::visit(Overloaded{
                 [this](const net::LoginResult& m) { onLoginResult(m); },
                 [this](const net::LoginRetry& m) { onLoginRetry(m); },
                 [this](const net::Manifest& m) { onManifest(m); },
                 [this](const net::DeliveryBegin& m) { onDeliveryBegin(m); },
                 [this](const net::FileBegin& m) { onFileBegin(m); },
                 [this](net::FileChunk& m) { onFileChunk(m); },
                 [this](const net::FileEnd& m) { onFileEnd(m); },
                 [this](const net::GameStart& m) { onGameStart(m); },
                 [this](const net::PlugData& m) { onPlugData(m); },
                 [this](const net::DialogShow& m) { onDialogShow(m); },
                 [this](const net::InstanceEnd& m) { onInstanceEnd(m); },
                 [this](const net::ResultNotice& m) { onResultNotice(m); },
                 [this](const net::KeyChallenge& m) { onKeyChallenge(m); },
                 [this](const net::KeyRegisterResult& m) { onKeyRegisterResult(m); },
                 [this](const net::Error& m) { hostSays_ = m.text; },
                 [](const net::Ping&) {},
                 [this](const auto& m) {
                   refuse("the host sent a " + std::string(net::frameKindName(net::kindOf(m))) +
                          " frame, which only a terminal sends");
                 },
             },
             message);
}

void Session::onLoginResult(const net::LoginResult& result) {
  if (phase_ != Phase::LoggingIn) return refuse("the host sent a login result out of turn");
  // A Busy status carries no waiting time, so it is turned into a retry with the default one and
  // takes the same path as a LoginRetry frame.
  if (result.status == net::LoginStatus::Busy) {
    return onLoginRetry(net::LoginRetry{net::RetryReason::Busy,
                                        static_cast<std::uint32_t>(LoginRetry::kBusyWithoutTime.count()), result.text});
  }
  // This has to come before the secret is wiped, since keyRefused() may still log in with it.
  if (result.status != net::LoginStatus::Accepted && keyLogin_) return keyRefused(result.text);
  loginRetry_.settled();
  window_.stopCountdown();
  // From here on no retry can need the password, whether the login was accepted or not.
  wipe(options_.secret);
  if (result.status != net::LoginStatus::Accepted) {
    return fail("login refused: " + (result.text.empty() ? std::string("wrong user name or password") : result.text),
                Trouble::LoginRefused);
  }
  handle_ = result.text;
  log("logged in as " + handle_ + (keyLogin_ ? " with this terminal's key" : ""));
  // A key is offered only after a password login, to a host whose protocol has key logins. The
  // answer may come in any later phase, as onKeyRegisterResult() checks keyOffered_ and not the
  // phase.
  if (!keyLogin_ && spoken_ >= net::kKeyLoginVersion && options_.method == net::LoginMethod::Password &&
      !options_.loginKeyFile.empty()) {
    offerKey();
  }
  setPhase(Phase::Starting, "Starting the game");
  connector_->send(net::StartGame{});
}

void Session::onLoginRetry(const net::LoginRetry& retry) {
  if (phase_ != Phase::LoggingIn) return refuse("the host sent a login retry out of turn");
  // An empty result means the tries are used up, and the session then ends as HostBusy.
  auto wait = loginRetry_.answered(std::chrono::milliseconds(ui::app().now()), retry);
  if (!wait) {
    return fail("login refused: " + retry.text + ", still after " + std::to_string(loginRetry_.maxTries()) + " tries",
                Trouble::HostBusy);
  }
  log("the host says: " + retry.text + "; trying again in " + std::to_string(wait->count()) + " ms");
  window_.showCountdown(retry.text, ui::app().now() + wait->count());
  // Real time, not the UI clock: the wait is the host's, whatever clock the UI runs on.
  if (connector_) connector_->sendLater(loginMessage(), *wait);
}

void Session::onManifest(const net::Manifest& m) {
  if (phase_ != Phase::Starting) return refuse("the host sent a manifest out of turn");
  std::string error;
  manifest_ = net::openSignedManifest(m.manifest, m.signature, options_.trustedKeys, error);
  if (!manifest_) return refuse(error, Trouble::BadGameFiles);
  if (manifest_->platformAbi != static_cast<std::uint32_t>(platformAbi())) {
    return refuse("this host's game needs platform ABI " + std::to_string(manifest_->platformAbi));
  }
  const auto folder = std::filesystem::path(options_.cacheRoot) / cacheFolderName(options_.cacheKey);
  cache_ = std::make_unique<BundleCache>(folder);
  // The guard can only be made now: without TLS the identity comes from the key that signed this
  // manifest.
  guard_ = std::make_unique<RollbackGuard>(options_.cacheRoot, hostIdentity(certificate_, manifest_->signer), folder);
  // An equal version passes, so the same bundle can be played again: with 7 accepted before, 7
  // goes on and 6 is refused.
  if (manifest_->bundleVersion < guard_->accepted()) {
    return refuse("the host offers client bundle " + std::to_string(manifest_->bundleVersion) + ", older than bundle " +
                      std::to_string(guard_->accepted()) + " accepted from it before: refused",
                  Trouble::BadGameFiles);
  }
  std::vector<std::string> tampered;
  // What an earlier delivery still writes is what this check must see.
  writer_.waitIdle();
  verified_.clear();
  // Files found current are put in verified_ with their bytes, and onGameStart() later works from
  // those. Tampered ones are only logged, as a fresh copy can still be delivered.
  cache_->staleFiles(*manifest_, &tampered, &verified_);
  for (const auto& name : tampered) {
    const bool unusable = isUnusableEntry(cache_->pathOf(name).string());
    log("cached " + name + (unusable ? " is no regular file" : " does not match the signed manifest") +
        ": fetching it afresh");
  }
  log("client bundle " + std::to_string(manifest_->bundleVersion) + " signed by a trusted key");
  setPhase(Phase::Checking, "Checking the game files");
  // From Checking the host may begin a delivery or start the game at once; both handlers accept
  // this phase.
  connector_->send(cache_->report(*manifest_));
}

void Session::onDeliveryBegin(const net::DeliveryBegin& begin) {
  if (phase_ != Phase::Checking) return refuse("the host began a delivery out of turn");
  deliveryTotal_ = begin.totalSize;
  deliveryDone_ = 0;
  filesAnnounced_ = begin.fileCount;
  filesBegun_ = 0;
  log("receiving " + std::to_string(begin.fileCount) + " client files, " + std::to_string(begin.totalSize) + " bytes");
  hashers_.expectFiles();
  setPhase(Phase::Receiving, "Receiving the game files");
  window_.setProgress(0, deliveryTotal_, "0 of " + kilobytes(deliveryTotal_));
}

void Session::onFileBegin(const net::FileBegin& begin) {
  // incoming_ is set while a file is open, so files cannot overlap.
  if (phase_ != Phase::Receiving || incoming_) return refuse("the host began a file out of turn");
  // The file is counted before the comparison: with 2 announced, the third is refused. An
  // announced number above the length of the bundle's file list does not raise the limit.
  if (++filesBegun_ > std::min<std::size_t>(filesAnnounced_, net::kBundleFiles.size())) {
    return refuse("the host sent more files than the " + std::to_string(filesAnnounced_) + " it announced: refused");
  }
  std::string error;
  incoming_ = IncomingFile::open(*manifest_, begin.name, begin.size, hashers_, error);
  if (!incoming_) return refuse(error, Trouble::BadGameFiles);
}

void Session::onFileChunk(net::FileChunk& chunk) {
  if (!incoming_) return refuse("the host sent file bytes outside a file");
  std::string error;
  // Read before the data is moved away, after which its size says nothing.
  const std::size_t size = chunk.data.size();
  if (!incoming_->write(std::move(chunk.data), error)) return refuse(error, Trouble::BadGameFiles);
  deliveryDone_ += size;
  showProgress(false);
}

// The bar moves at most once a frame: chunks come far faster than frames, and
// each move repaints the window on this thread, which also feeds the hashers.
void Session::showProgress(bool now) {
  constexpr ui::Millis kFrameInterval = 16;
  const ui::Millis at = ui::app().now();
  // After a move at 1000 ms, calls up to 1015 are skipped and the one at 1016 draws again. The end
  // of a file passes `now`, so its last bytes are shown in any case.
  if (!now && at - progressShown_ < kFrameInterval) return;
  progressShown_ = at;
  const std::string name = incoming_ ? incoming_->name() + ": " : std::string();
  // If more bytes come than were announced, the maximum grows along, so the bar does not run past
  // its end.
  window_.setProgress(deliveryDone_, std::max(deliveryTotal_, deliveryDone_),
                      name + kilobytes(deliveryDone_) + " of " + kilobytes(deliveryTotal_));
}

// The file's hash may still be running: the next file comes in meanwhile, and
// the check waits for the hash at the latest when the game is to start.
void Session::onFileEnd(const net::FileEnd& end) {
  if (!incoming_) return refuse("the host ended a file it never began");
  // Has to come before the move below, which empties incoming_ and with it the name shown. The
  // empty pointer then lets the next file begin.
  showProgress(true);
  ended_.push_back({std::move(incoming_), end.sha256, deliveryDone_});
  // A file whose hash ends later is checked then, not only when the game starts.
  ended_.back().file->whenHashed([weak = weak_from_this()] {
    // The callback only posts, so that ended_ is touched on the UI thread alone.
    ui::app().post([weak] {
      if (auto self = weak.lock(); self && !self->done()) self->takeHashedFiles(false);
    });
  });
}

// Works from the front in order of arrival, so a file still being hashed holds back those behind
// it. Without `wait` it stops there and returns true; with `wait` it finishes them all. False
// means that a file failed its check and the session has been refused.
bool Session::takeHashedFiles(bool wait) {
  while (!ended_.empty()) {
    EndedFile& ended = ended_.front();
    if (!wait && !ended.file->hashed()) return true;
    std::string error;
    auto bytes = ended.file->finish(ended.hostHash, error);
    if (!bytes) {
      // Refusing ends the session and empties ended_, so `ended` refers to nothing afterwards and
      // must not be used.
      refuse(error, Trouble::BadGameFiles);
      return false;
    }
    const std::string& name = ended.file->name();
    // The copy on disk serves later starts. This one plays from the bytes kept in verified_, so it
    // does not depend on the write.
    writer_.store(cache_->pathOf(name), bytes);
    log("received " + name + " (" + std::to_string(ended.file->received()) + " bytes), " +
        std::to_string(ended.doneAtEnd) + " of " + std::to_string(deliveryTotal_) + " bytes");
    verified_[name] = std::move(bytes);
    // `name` and `ended` both refer into this entry, so it is erased last.
    ended_.erase(ended_.begin());
  }
  return true;
}

bool Session::loadClientModule(std::string& error) {
  const net::ManifestEntry* entry = manifest_->find(net::kBundleFiles[0]);
  if (!entry) {
    error = "the signed manifest lists no client module";
    return false;
  }
  // For another game with an unchanged module the loaded library is used again.
  if (library_ && library_->sha256() == entry->sha256) return true;
  // The old module is let go before the new one is loaded, so the two are not held at the same
  // time.
  library_.reset();
  library_ = ClientLibrary::load(*verified_[entry->name], *entry, error);
  return library_ != nullptr;
}

// Each game's sounds are the bytes checked when they were delivered or found
// in the cache, played from memory.
void Session::takeSounds(snd::SoundFiles& sounds) {
  // Every file in the manifest but the client module is handed over as a sound. Each must be in
  // verified_, which onGameStart() checks before it calls this.
  for (const auto& entry : manifest_->files) {
    if (entry.name != net::kBundleFiles[0]) sounds[entry.name] = joined(*verified_[entry.name]);
  }
}

void Session::onGameStart(const net::GameStart& start) {
  // A start straight from Checking means the cache was current. A file still open means the
  // delivery was cut short, and that is refused.
  if ((phase_ != Phase::Checking && phase_ != Phase::Receiving) || incoming_) {
    return refuse("the host started the game out of turn");
  }
  // Waits for the hashes still running; on a failure the session has already been refused.
  if (!takeHashedFiles(true)) return;
  if (start.clientModule != net::kBundleFiles[0]) {
    return refuse("the host names '" + start.clientModule.substr(0, 60) + "' as the client module: refused");
  }
  // Only bytes checked in this start (found current in the cache or delivered) are used.
  for (const auto& entry : manifest_->files) {
    if (!verified_.contains(entry.name)) return refuse(badFileLine(entry.name), Trouble::BadGameFiles);
  }
  std::string error;
  if (!loadClientModule(error)) return refuse(error, Trouble::BadGameFiles);
  snd::SoundFiles sounds;
  takeSounds(sounds);
  // The library and the sounds have been made from these bytes, so they can go. A next game fills
  // the map again from its own manifest.
  verified_.clear();
  // Recorded only after the files have been checked and the module has loaded, so a bundle that
  // cannot be used does not raise the guard. A failed write is logged and the game goes on.
  if (!guard_->record(manifest_->bundleVersion)) {
    log("cannot record the accepted bundle version in " + options_.cacheRoot);
  }
  snd::setSounds(std::move(sounds));
  game_ = start.instance;
  // Both belong to the game before; left standing they would show up in this one's closing text.
  sentScore_.reset();
  hostResult_.reset();
  log("game started: instance " + std::to_string(game_) + ", " +
      (start.delivery == net::Delivery::Delivered ? "client files delivered" : "cached client files current"));
  window_.setProgress(1, 1, "The game files are verified");
  setPhase(Phase::Playing, "Playing " + (start.title.empty() ? std::string("the game") : start.title));
  // Says that PLUGDESTROY is still owed. It is kept apart from game_, which stays set until the
  // host confirms the end. Phase and instance are both in place before PLUGINIT, as events handled
  // during it may already step the game.
  aliveGame_ = game_;
  library_->PLUGINIT(game_, 0);
  if (ui::Form* game = gameWindow()) window_.stepAside(*game);
}

void Session::onPlugData(const net::PlugData& data) {
  if (phase_ == Phase::Starting || phase_ == Phase::Checking || phase_ == Phase::Receiving) {
    return refuse("the host sent a plug-in message before the game started");
  }
  // After the game's end, messages the host sent before it heard of it may still come.
  if (phase_ != Phase::Playing || data.instance != game_) {
    return log("a message for instance " + std::to_string(data.instance) + ", which is not playing here, ignored");
  }
  // Message lengths have 16 bits on the plug-in side: 65535 bytes pass, 65536 are refused.
  if (data.message.size() > 0xFFFF) return refuse("the host sent a plug-in message longer than 65535 bytes");
  // A game that has said it is over waits only for its box to close: it is stepped no more.
  if (endPending_) return log("a message for instance " + std::to_string(game_) + " after its end, ignored");
  if (library_->hostMessage(game_, data.message) == DM_PLUG_END) endGame();
}

void Session::onDialogShow(const net::DialogShow& show) {
  auto dialog = res::decodeDialogTemplate(show.dialogTemplate);
  if (!dialog) {
    log("the host's dialog for instance " + std::to_string(show.instance) + " cannot be read: closed at once");
    // Answered as if the user had pressed OK, so the host is not left waiting for a dialog that
    // was not shown.
    connector_->send(net::DialogClosed{show.instance, DM_DIALOG_COMMAND_OK});
    return;
  }
  if (auto problem = dialogProblem(show, *dialog, options_.bounds)) return refuse(*problem);
  // A dialog that replaces one of the same instance is not counted twice: with a limit of 4 and 4
  // open, a new one for any of those instances passes, while a fifth instance is refused.
  const auto open = static_cast<int>(dialogs_.size()) - static_cast<int>(dialogs_.count(show.instance));
  if (open >= options_.bounds.maxDialogs) {
    return refuse("the host opened more than the " + std::to_string(options_.bounds.maxDialogs) +
                  " dialogs allowed at once (--max-dialogs): refused");
  }
  std::map<std::int32_t, std::string> texts;
  for (const auto& t : show.texts) texts[t.controlId] = t.text;
  closeDialog(show.instance);
  auto form = std::make_unique<HostDialog>(*dialog, show.title, texts);
  form->setOwner(window_.handle());
  const std::uint32_t inst = show.instance;
  std::weak_ptr<Session> weak = weak_from_this();
  form->onDone = [weak, inst] {
    // The dialog's own click handler is still on the stack: end it afterwards.
    ui::app().whenUnwound([weak, inst] {
      auto self = weak.lock();
      // The dialog may have been closed, or the session may have gone, between the click and this
      // task.
      if (!self || !self->dialogs_.count(inst)) return;
      self->dialogs_.erase(inst);
      if (self->connector_ && !self->done()) {
        self->connector_->send(net::DialogClosed{inst, DM_DIALOG_COMMAND_OK});
      }
    });
  };
  log("dialog " + std::to_string(show.templateId) + " of instance " + std::to_string(inst) + " shown, " +
      std::to_string(show.texts.size()) + " texts");
  form->show();
  dialogs_[inst] = std::move(form);
}

void Session::closeDialog(std::uint32_t inst) {
  auto it = dialogs_.find(inst);
  if (it == dialogs_.end()) return;
  // Without this the dialog could still report itself as done, and the host would hear of a
  // closing the user did not ask for.
  it->second->onDone = nullptr;
  it->second->hide();
  // Hidden now, destroyed once no handler of it can be running.
  ui::destroyWhenUnwound(std::move(it->second));
  dialogs_.erase(it);
}

void Session::closeGameDialogs() {
  // The instances are copied first, because closeDialog() erases from the map that is being
  // walked.
  std::vector<std::uint32_t> open;
  for (const auto& [inst, form] : dialogs_) open.push_back(inst);
  for (std::uint32_t inst : open) {
    closeDialog(inst);
    if (connector_ && !done()) connector_->send(net::DialogClosed{inst, 1});
  }
}

// The game tells the host the credits it leaves with (smScore) only on Exit;
// that score is all the host's Top Ten can take from this game.
void Session::noteScore(const net::Bytes& bytes) {
  // The reader takes a 16-bit length; a plain cast would turn 65536 bytes into 0, so the length is
  // capped.
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
  const PlugMessageReader message(bytes.data(), length);
  if (message.code() == smScore && message.score()) sentScore_ = *message.score();
}

void Session::onResultNotice(const net::ResultNotice& notice) {
  // onInstanceEnd() sets game_ to 0, so a notice counts only if it comes before the end. The
  // second test keeps a notice for instance 0 from matching when no game is on.
  if (notice.instance != game_ || game_ == 0) return;
  log("the host's Top Ten: " + notice.text);
  hostResult_ = notice.text;
}

// The host's own words come first, then the score the game sent, and last the case in which it
// sent none.
std::string Session::gameOverText() const {
  if (hostResult_) return "Game over. " + *hostResult_;
  if (!sentScore_) return "Game over without Exit: no score went to the host's Top Ten";
  return "Game over: you left with " + std::to_string(*sentScore_) +
         " credits, which enter the host's Top Ten if they find a place";
}

void Session::onInstanceEnd(const net::InstanceEnd& end) {
  // An open dialog takes the message first: its instance ending closes that dialog and leaves the
  // game alone.
  if (dialogs_.count(end.instance)) return closeDialog(end.instance);
  if (end.instance != game_ || game_ == 0) return;
  // While playing, the end comes from the host and the module has yet to be destroyed. In Ending
  // this is the answer to the terminal's own InstanceEnd, sent after the module was destroyed.
  if (phase_ == Phase::Playing) {
    log("the host ended the game");
    destroyGame();
  }
  game_ = 0;
  closeGameDialogs();
  log("game over: " + (hostResult_ ? *hostResult_ : std::string("the host has ended the game")));
  if (quitAfterGame_) return finish();
  setPhase(Phase::GameOver, gameOverText());
  window_.comeBack();
  window_.offerPlayAgain(true);
}

// Gives the module a turn after UI events, but not once it has said that it is over.
void Session::afterEvent() {
  if (phase_ != Phase::Playing || !library_ || endPending_) return;
  library_->PLUGPROCESS(game_);
}

void Session::stepGame() {
  if (phase_ == Phase::Playing && library_ && !endPending_) library_->PLUGPROCESS(game_);
}

// A game may not be destroyed while one of its modal boxes runs: its handler
// is still on the stack. The end then waits for the box to close, and the
// module is stepped no more meanwhile.
void Session::endGame() {
  if (ui::app().modalForm()) {
    // One waiting task is enough, however often the end is reported while the box is open.
    if (endPending_) return;
    endPending_ = true;
    std::weak_ptr<Session> weak = weak_from_this();
    ui::app().whenUnwound([weak] {
      auto self = weak.lock();
      // Asked again because destroyGame() may have cleared the flag in the meantime, for instance
      // when the link failed.
      if (self && self->endPending_) self->endGame();
    });
    return;
  }
  destroyGame();
  setPhase(Phase::Ending, "Ending the game");
  // game_ keeps its value here, since onInstanceEnd() needs it to recognise the host's answer.
  connector_->send(net::InstanceEnd{game_});
}

void Session::destroyGame() {
  endPending_ = false;
  // Several paths lead here, and an empty aliveGame_ makes the later calls do nothing.
  if (!aliveGame_) return;
  if (ui::app().modalForm()) {
    std::weak_ptr<Session> weak = weak_from_this();
    ui::app().whenUnwound([weak] {
      if (auto self = weak.lock()) self->destroyGame();
    });
    return;
  }
  const std::uint32_t inst = *aliveGame_;
  // Cleared before the module is called, so a call that comes back in during PLUGDESTROY finds
  // nothing left to destroy.
  aliveGame_.reset();
  library_->PLUGDESTROY(inst);
  TermServices::instance().forget(inst);
}

void Session::release() { destroyGame(); }

void Session::playAgain() {
  if (phase_ != Phase::GameOver || !connector_) return;
  window_.offerPlayAgain(false);
  setPhase(Phase::Starting, "Starting the game");
  // The login still stands, so asking for a game is enough; the host answers with a manifest and
  // the files are checked again.
  connector_->send(net::StartGame{});
}

// Closes the game's window and lets the game end in its own way, so it can still send its score.
// The flag then makes onInstanceEnd() finish without offering another game.
void Session::quitGame() {
  ui::Form* game = gameWindow();
  if (!game) return quit();
  quitAfterGame_ = true;
  log("quitting: the game ends as if its window was closed");
  setPhase(Phase::Playing, "Ending the game");
  game->close();
}

void Session::quit() {
  if (done()) return;
  if (phase_ == Phase::Playing) {
    // Unlike quitGame(), this destroys the module at once and only tells the host that the
    // instance has ended.
    destroyGame();
    if (connector_) connector_->send(net::InstanceEnd{game_});
  }
  finish();
}

void Session::refuse(const std::string& line, Trouble trouble) {
  // Sent before fail(), which closes the link.
  if (connector_) connector_->send(net::Error{net::ErrorCode::Refused, line});
  fail(line, trouble);
}

void Session::fail(const std::string& line, Trouble trouble) {
  // The first failure is the one kept; what follows from it does not replace it.
  if (done()) return;
  trouble_ = trouble;
  // The host's text is added only if the line does not already hold it: "link closed" with "full"
  // becomes "link closed (the host says: full)".
  const bool saysItAll = hostSays_.empty() || line.find(hostSays_) != std::string::npos;
  failure_ = saysItAll ? line : line + " (the host says: " + hostSays_ + ")";
  destroyGame();
  finish();
}

void Session::finish() {
  if (done()) return;
  incoming_.reset();
  ended_.clear();
  // The callbacks are cut before the dialogs are destroyed, so none of them reports a closing on
  // the way out.
  for (auto& [inst, form] : dialogs_) form->onDone = nullptr;
  dialogs_.clear();
  phase_ = Phase::Done;
  if (connector_) connector_->close();
}

ui::Form* Session::gameWindow() const {
  if (phase_ != Phase::Playing) return nullptr;
  // The game's form is known only by what it is not: the first visible form owned by the terminal
  // window that is neither a host dialog nor a message box.
  for (ui::Form* form : ui::app().forms()) {
    if (form->owner() == window_.handle() && form->visible() && !dynamic_cast<HostDialog*>(form) &&
        !dynamic_cast<ui::MessageBox*>(form)) {
      return form;
    }
  }
  return nullptr;
}

// With several open this is the one with the highest instance number, which need not be the one
// opened last.
HostDialog* Session::dialog() const { return dialogs_.empty() ? nullptr : dialogs_.rbegin()->second.get(); }

}  // namespace dm::term
