// The messages of the host <-> terminal protocol, one struct per frame kind.
// T->H: sent by the terminal, H->T: by the host. Texts are u16-length-prefixed
// bytes, blobs u32-length-prefixed, every number little-endian (wire.h).
//
// A conversation, in order:
//   T->H Hello            H->T Hello (or Error IncompatibleVersion, then close)
//   T->H Login            H->T LoginResult (a refusal may be retried), or
//                         H->T LoginRetry (not judged: send Login again later)
//   or, version 3 on, with a key the host holds for the account:
//   T->H KeyLoginBegin    H->T KeyChallenge
//   T->H KeyLogin         H->T LoginResult or LoginRetry, as for a Login
//   T->H KeyRegister      (version 3 on, once logged in) H->T KeyRegisterResult
//   T->H StartGame        H->T Manifest
//   T->H CacheReport      H->T [DeliveryBegin, {FileBegin, FileChunk*, FileEnd}*]
//                         H->T GameStart
//   both PlugData ...     H->T DialogShow  /  T->H DialogClosed
//   H->T ResultNotice     (version 2 on: what the Top Ten took, before the game's InstanceEnd)
//   either InstanceEnd    (the game may be started again after its InstanceEnd)
//   either Error          (then the link is closed)
//   either Ping           (any time after Hello; keeps an idle link open)
//
// A new message kind: its struct here, its FrameKind, its place in Message, one
// field list in messages.cpp (both directions use it) and its pinned frame in the
// messages test. An enum field gets a WireRange beside the enum.
#ifndef DM_NET_MESSAGES_H
#define DM_NET_MESSAGES_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/frame.h"
#include "net/login_key.h"

namespace dm::net {

inline constexpr std::uint32_t kProtocolMagic = 0x504E4D44;  // "DMNP"
// The newest version this side speaks; each side takes the lower of the two
// Hellos. Version 2 adds ResultNotice, version 3 the key logins (KeyLoginBegin
// to KeyRegisterResult); nothing else differs.
inline constexpr std::uint16_t kProtocolVersion = 3;
inline constexpr std::uint16_t kOldestProtocolVersion = 1;
inline constexpr std::uint16_t kResultNoticeVersion = 2;
inline constexpr std::uint16_t kKeyLoginVersion = 3;

using Sha256 = std::array<std::uint8_t, 32>;

// The values an enum may take on the wire, first to last; a reader refuses any
// other. Each enum below has one, kept beside it.
template <class E>
struct WireRange;

// Both ways, first frame of each side: magic, version, the sender's program.
struct Hello {
  std::uint16_t version = kProtocolVersion;
  std::string program;  // e.g. "drawmaster 1.50", for the other side's log
  std::uint32_t magic = kProtocolMagic;
};

enum class LoginMethod : std::uint8_t { Password = 1, Token = 2 };
template <>
struct WireRange<LoginMethod> {
  static constexpr LoginMethod first = LoginMethod::Password, last = LoginMethod::Token;
};

// T->H. `secret` is the password or the one-time token; it is never logged.
struct Login {
  LoginMethod method = LoginMethod::Password;
  std::string user;
  std::string secret;
};

enum class LoginStatus : std::uint8_t { Accepted = 0, Refused = 1, Busy = 2 };
template <>
struct WireRange<LoginStatus> {
  static constexpr LoginStatus first = LoginStatus::Accepted, last = LoginStatus::Busy;
};

// H->T. Accepted: `text` is the handle the plug-ins see. Otherwise one line to show.
struct LoginResult {
  LoginStatus status = LoginStatus::Refused;
  std::string text;
};

enum class RetryReason : std::uint8_t { Busy = 1, Throttled = 2 };
template <>
struct WireRange<RetryReason> {
  static constexpr RetryReason first = RetryReason::Busy, last = RetryReason::Throttled;
};

// H->T, in place of a LoginResult: the login was not judged; the terminal
// sends it again once `retryAfterMs` have passed (an earlier one counts as a
// failed attempt). Busy: the password checks are all taken; Throttled: failed
// logins from this address or for this account hold the next one back.
// `text` is one line to show while waiting.
struct LoginRetry {
  RetryReason reason = RetryReason::Busy;
  std::uint32_t retryAfterMs = 0;
  std::string text;
};

// T->H: start the host's game for this caller.
struct StartGame {};

// H->T, before any file: the signed manifest of the client bundle, as the host
// keeps it ("dealdesk.manifest", "dealdesk.manifest.sig"); see manifest.h.
struct Manifest {
  Bytes manifest;
  Bytes signature;
};

struct CachedFile {
  std::string name;
  Sha256 sha256{};
};

// T->H: what the terminal holds for this host. Empty texts and an empty fixed
// record when it holds no client module. `fixedInfo` is the module's fixed
// version record (52 bytes, the file version halves at bytes 8 and 12).
struct CacheReport {
  std::string companyName;
  std::string internalName;
  std::string fileVersion;
  std::string fileDescription;
  Bytes fixedInfo;
  std::vector<CachedFile> files;
};

// H->T: delivery follows; `totalSize` bytes in `fileCount` files, for progress.
struct DeliveryBegin {
  std::uint32_t totalSize = 0;
  std::uint16_t fileCount = 0;
};

// H->T: the next file, a bare name from the bundle's list, `size` bytes to come.
struct FileBegin {
  std::string name;
  std::uint32_t size = 0;
};

// H->T: the next bytes of the current file (the whole body).
struct FileChunk {
  Bytes data;
};

// H->T: the current file is complete; its SHA-256 as the host computed it.
struct FileEnd {
  Sha256 sha256{};
};

enum class Delivery : std::uint8_t { CacheCurrent = 0, Delivered = 1 };
template <>
struct WireRange<Delivery> {
  static constexpr Delivery first = Delivery::CacheCurrent, last = Delivery::Delivered;
};

// H->T: load the client module `clientModule` for instance `instance`.
struct GameStart {
  std::uint32_t instance = 0;
  std::string title;
  std::string clientModule;
  Delivery delivery = Delivery::CacheCurrent;
};

// Both ways: one plug-in message (at most 65535 bytes) for instance `instance`.
struct PlugData {
  std::uint32_t instance = 0;
  Bytes message;
};

struct DialogText {
  std::uint16_t controlId = 0;
  std::string text;
};

// H->T: show a dialog for instance `instance`: the binary dialog template as
// the module carries it (dm::res::decodeDialogTemplate reads it), the title the
// instance set and the texts of its controls.
struct DialogShow {
  std::uint32_t instance = 0;
  std::uint16_t templateId = 0;
  std::string title;
  Bytes dialogTemplate;
  std::vector<DialogText> texts;
};

// T->H: the caller closed the dialog of `instance` with command `command` (1 = OK).
struct DialogClosed {
  std::uint32_t instance = 0;
  std::uint16_t command = 1;
};

// Both ways: the instance is over on the sender's side.
struct InstanceEnd {
  std::uint32_t instance = 0;
};

enum class ErrorCode : std::uint16_t {
  Protocol = 1,  // malformed, oversized or out-of-order frame
  IncompatibleVersion = 2,
  LoginTimeout = 3,
  IdleTimeout = 4,
  MissingFile = 5,  // a client file is missing on the host
  Refused = 6,      // e.g. a bundle the terminal will not accept
  Internal = 7,
};
template <>
struct WireRange<ErrorCode> {
  static constexpr ErrorCode first = ErrorCode::Protocol, last = ErrorCode::Internal;
};

// Both ways, the last frame before the sender closes the link.
struct Error {
  ErrorCode code = ErrorCode::Protocol;
  std::string text;
};

struct Ping {};

enum class ResultOutcome : std::uint8_t { Recorded = 0, NoScore = 1, NoPlace = 2, Unreadable = 3 };
template <>
struct WireRange<ResultOutcome> {
  static constexpr ResultOutcome first = ResultOutcome::Recorded, last = ResultOutcome::Unreadable;
};

// H->T, protocol version 2 on, just before the InstanceEnd of the game
// `instance`: what the host's Top Ten holds for this caller from it. Recorded:
// `score` at `place` (1 to 10). NoScore: the game sent no score (it ended
// without Exit). NoPlace: `score` found no place. Unreadable: the table could
// not be read. `text` says it in one line for the player.
struct ResultNotice {
  std::uint32_t instance = 0;
  ResultOutcome outcome = ResultOutcome::NoScore;
  std::uint16_t score = 0;
  std::uint8_t place = 0;
  std::string text;
};

// T->H, version 3 on, in place of a Login: the terminal holds `key`, which it
// registered for `user`. The host answers with a KeyChallenge.
struct KeyLoginBegin {
  std::string user;
  LoginPublicKey key{};
};

// H->T: the challenge of this link, for the terminal to sign (login_key.h).
struct KeyChallenge {
  LoginChallenge challenge{};
};

// T->H: the signature of the statement for the last KeyChallenge; answered as
// a Login is (LoginResult or LoginRetry). The challenge is spent either way.
struct KeyLogin {
  LoginSignature signature{};
};

// T->H, version 3 on, once logged in with a password: keep `key` so that later
// logins of this account may sign a challenge instead.
struct KeyRegister {
  LoginPublicKey key{};
};

enum class KeyRegistration : std::uint8_t { Added = 0, Known = 1, Refused = 2 };
template <>
struct WireRange<KeyRegistration> {
  static constexpr KeyRegistration first = KeyRegistration::Added, last = KeyRegistration::Refused;
};

// H->T: what became of the KeyRegister; `text` says it in one line.
struct KeyRegisterResult {
  KeyRegistration outcome = KeyRegistration::Refused;
  std::string text;
};

using Message =
    std::variant<Hello, Login, LoginResult, StartGame, Manifest, CacheReport, DeliveryBegin, FileBegin, FileChunk,
                 FileEnd, GameStart, PlugData, DialogShow, DialogClosed, InstanceEnd, Error, Ping, LoginRetry,
                 ResultNotice, KeyLoginBegin, KeyChallenge, KeyLogin, KeyRegister, KeyRegisterResult>;

FrameKind kindOf(const Message& message);
Frame encode(const Message& message);
// Header and body in one buffer, as serializeFrame(encode(message)) gives, with
// one copy of the fields fewer.
Bytes encodeFrame(const Message& message);

struct Decoded {
  std::optional<Message> message;  // empty when the body does not fit its kind
  std::string reason;              // then: one line for the log
};

// Strict: a body with a short field or bytes left over is refused. A FileChunk
// takes the frame's body over instead of copying it.
Decoded decode(Frame frame);

// Hello checks: empty when `hello` is one this side speaks with; else the line
// that says why not (for the Error frame and the log).
std::optional<std::string> helloProblem(const Hello& hello);

}  // namespace dm::net

#endif
