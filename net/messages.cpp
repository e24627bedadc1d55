/*
 * Turns messages into frames and back. Each message type has one field list that runs with either
 * a Writer or a Reader, so both directions share the same wire order. Decoding picks the variant
 * alternative from the frame kind, runs its list, and then accepts the message only if no field
 * failed, the body was long enough and nothing was left over. A bad field does not throw: the
 * reader remembers why, and decode returns the reason in place of a message.
 */
#include "net/messages.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace dm::net {

namespace {

// The variant's alternatives follow FrameKind, one apart, past the TLS byte.
static_assert(std::variant_size_v<Message> == kFrameKindCount);
static_assert(std::is_same_v<std::variant_alternative_t<0, Message>, Hello>);
// The alternative at the gap is the first one whose kind lies past the TLS byte. Adding or moving
// a message means changing FrameKind and the variant together, or these checks stop the build.
static_assert(std::is_same_v<std::variant_alternative_t<kTlsRecordByte - kFirstFrameKind, Message>, KeyLogin>);
static_assert(std::is_same_v<std::variant_alternative_t<kFrameKindCount - 1, Message>, KeyRegisterResult>);

// The inverse of kindOf. Kinds below the TLS byte map straight to their offset from the first
// kind; those above it lose one more, so kTlsRecordByte + 1 gets index kTlsRecordByte -
// kFirstFrameKind.
constexpr std::size_t indexOf(FrameKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  return k - kFirstFrameKind - (k > kTlsRecordByte ? 1 : 0);
}

// Every message has one field list, `fields(io, m)`, that both directions run:
// Writer puts each field, Reader gets it. A field list names each field once, in
// wire order; the reader checks enum values against their WireRange, list counts
// against the body and bounded rests against their bound.

template <class M, class T>
concept Is = std::is_same_v<std::remove_const_t<M>, T>;

class Writer {
 public:
  explicit Writer(Bytes& out) : w_(out) {}
  void u8(std::uint8_t v) { w_.u8(v); }
  void u16(std::uint16_t v) { w_.u16(v); }
  void u32(std::uint32_t v) { w_.u32(v); }
  void text(const std::string& s) { w_.text(s); }
  void blob(const Bytes& b) { w_.blob(b); }
  template <std::size_t N>
  void fixed(const std::array<std::uint8_t, N>& a) {
    w_.raw(a);
  }
  // The bound and its name are there to match Reader's signature; only reading checks them.
  void rest(const Bytes& b, std::size_t = SIZE_MAX, const char* = "") { w_.raw(b); }
  template <class E>
  void choice(E e, const char*) {
    // The overloads take 8-bit and 16-bit values only, so the enum's underlying type sets its
    // width on the wire, and changing that type changes the format.
    putUnsigned(static_cast<std::underlying_type_t<E>>(e));
  }
  // Entries of `list` after a u16 count.
  template <class T, class EachFn>
  void list(const std::vector<T>& list, std::size_t, const char*, EachFn each) {
    w_.u16(static_cast<std::uint16_t>(list.size()));
    for (const T& entry : list) each(*this, entry);
  }
  // The writer always writes every field.
  bool goOnIf(bool) { return true; }

 private:
  void putUnsigned(std::uint8_t v) { w_.u8(v); }
  void putUnsigned(std::uint16_t v) { w_.u16(v); }
  ByteWriter w_;
};

class Reader {
 public:
  explicit Reader(ByteView in) : r_(in) {}
  void u8(std::uint8_t& v) { v = r_.u8(); }
  void u16(std::uint16_t& v) { v = r_.u16(); }
  void u32(std::uint32_t& v) { v = r_.u32(); }
  void text(std::string& s) { s = r_.text(); }
  void blob(Bytes& b) { b = r_.blob(); }
  template <std::size_t N>
  void fixed(std::array<std::uint8_t, N>& a) {
    // When the body is too short the array is left as it was; decode then finds the shortage
    // through bytes().ok().
    const Bytes b = r_.raw(N);
    if (b.size() == N) std::copy(b.begin(), b.end(), a.begin());
  }
  void rest(Bytes& b, std::size_t max = SIZE_MAX, const char* what = "") {
    b = r_.rest();
    if (b.size() > max) {
      fail(std::string(what) + " of " + std::to_string(b.size()) + " bytes exceeds " + std::to_string(max));
    }
  }
  template <class E>
  void choice(E& e, const char* what) {
    std::underlying_type_t<E> raw{};
    getUnsigned(raw);
    using Range = WireRange<E>;
    // A value outside the range is never cast to the enum; `e` keeps its former value and the
    // frame is refused at the end.
    if (raw < static_cast<decltype(raw)>(Range::first) || raw > static_cast<decltype(raw)>(Range::last)) {
      return fail("unknown " + std::string(what) + " " + std::to_string(raw));
    }
    e = static_cast<E>(raw);
  }
  // A count no body of this size can hold fails before anything is reserved.
  template <class T, class EachFn>
  void list(std::vector<T>& list, std::size_t minEntry, const char* what, EachFn each) {
    const std::size_t count = r_.u16();
    if (count * minEntry > r_.remaining()) return fail(std::string(what));
    // A truncated entry does not set failed(), but the check above has already bounded the count
    // by the size of the body, so the loop stays short.
    for (std::size_t i = 0; i < count && !failed(); ++i) each(*this, list.emplace_back());
  }
  // False (and the rest of the body taken) when `condition` does not hold.
  bool goOnIf(bool condition) {
    // Taking the rest lets the frame count as complete, so decode succeeds and the caller can
    // still look at the fields read so far.
    if (!condition) (void)r_.rest();
    return condition;
  }

  bool failed() const { return !why_.empty(); }
  const std::string& why() const { return why_; }
  const ByteReader& bytes() const { return r_; }

 private:
  void getUnsigned(std::uint8_t& v) { v = r_.u8(); }
  void getUnsigned(std::uint16_t& v) { v = r_.u16(); }
  void fail(std::string why) {
    // The first reason wins. The field list runs on after a failure, and later fields may fail
    // merely because of it.
    if (why_.empty()) why_ = std::move(why);
  }
  ByteReader r_;
  std::string why_;
};

// `M` is const when writing and plain when reading; the Is concept strips the const, so one
// template serves both.
template <class Io, Is<Hello> M>
void fields(Io& io, M& m) {
  io.u32(m.magic);
  io.u16(m.version);
  // Another version may lay out the rest differently; magic and version are
  // enough to refuse it with a clear reason.
  if (!io.goOnIf(m.magic == kProtocolMagic && m.version >= kOldestProtocolVersion && m.version <= kProtocolVersion)) {
    return;
  }
  io.text(m.program);
}
template <class Io, Is<Login> M>
void fields(Io& io, M& m) {
  io.choice(m.method, "login method");
  io.text(m.user);
  io.text(m.secret);
}
template <class Io, Is<LoginResult> M>
void fields(Io& io, M& m) {
  io.choice(m.status, "login status");
  io.text(m.text);
}
// No fields, so the kind alone is the message, and a body with any bytes in it is refused as left
// over.
template <class Io, Is<StartGame> M>
void fields(Io&, M&) {}
template <class Io, Is<Manifest> M>
void fields(Io& io, M& m) {
  io.blob(m.manifest);
  io.blob(m.signature);
}
template <class Io, Is<CacheReport> M>
void fields(Io& io, M& m) {
  io.text(m.companyName);
  io.text(m.internalName);
  io.text(m.fileVersion);
  io.text(m.fileDescription);
  io.blob(m.fixedInfo);
  // The smallest entry is an empty name, just its 2-byte length, and a 32-byte hash: 34 bytes. A
  // count of 10 with 339 bytes left is refused, with 340 it is read.
  io.list(m.files, 2 + 32, "CacheReport lists more files than its body holds", [](auto& io, auto& file) {
    io.text(file.name);
    io.fixed(file.sha256);
  });
}
template <class Io, Is<DeliveryBegin> M>
void fields(Io& io, M& m) {
  io.u32(m.totalSize);
  io.u16(m.fileCount);
}
template <class Io, Is<FileBegin> M>
void fields(Io& io, M& m) {
  io.text(m.name);
  io.u32(m.size);
}
template <class Io, Is<FileChunk> M>
void fields(Io& io, M& m) {
  // The data has no length of its own and runs to the end of the body, so no field can follow it.
  // decode takes a shortcut past this list and has to agree with it.
  io.rest(m.data);
}
template <class Io, Is<FileEnd> M>
void fields(Io& io, M& m) {
  io.fixed(m.sha256);
}
template <class Io, Is<GameStart> M>
void fields(Io& io, M& m) {
  io.u32(m.instance);
  io.text(m.title);
  io.text(m.clientModule);
  io.choice(m.delivery, "delivery mark");
}
template <class Io, Is<PlugData> M>
void fields(Io& io, M& m) {
  io.u32(m.instance);
  // A message of exactly 65535 bytes still passes; one byte more fails the frame.
  io.rest(m.message, 0xFFFF, "plug-in message");
}
template <class Io, Is<DialogShow> M>
void fields(Io& io, M& m) {
  io.u32(m.instance);
  io.u16(m.templateId);
  io.text(m.title);
  io.blob(m.dialogTemplate);
  // The smallest entry is the 2-byte control id and the 2-byte length of an empty text.
  io.list(m.texts, 2 + 2, "DialogShow lists more texts than its body holds", [](auto& io, auto& text) {
    io.u16(text.controlId);
    io.text(text.text);
  });
}
template <class Io, Is<DialogClosed> M>
void fields(Io& io, M& m) {
  io.u32(m.instance);
  io.u16(m.command);
}
template <class Io, Is<InstanceEnd> M>
void fields(Io& io, M& m) {
  io.u32(m.instance);
}
template <class Io, Is<Error> M>
void fields(Io& io, M& m) {
  io.choice(m.code, "error code");
  io.text(m.text);
}
template <class Io, Is<Ping> M>
void fields(Io&, M&) {}
template <class Io, Is<LoginRetry> M>
void fields(Io& io, M& m) {
  io.choice(m.reason, "retry reason");
  io.u32(m.retryAfterMs);
  io.text(m.text);
}
template <class Io, Is<ResultNotice> M>
void fields(Io& io, M& m) {
  io.u32(m.instance);
  io.choice(m.outcome, "result outcome");
  io.u16(m.score);
  io.u8(m.place);
  io.text(m.text);
}
template <class Io, Is<KeyLoginBegin> M>
void fields(Io& io, M& m) {
  io.text(m.user);
  io.fixed(m.key);
}
template <class Io, Is<KeyChallenge> M>
void fields(Io& io, M& m) {
  io.fixed(m.challenge);
}
template <class Io, Is<KeyLogin> M>
void fields(Io& io, M& m) {
  io.fixed(m.signature);
}
template <class Io, Is<KeyRegister> M>
void fields(Io& io, M& m) {
  io.fixed(m.key);
}
template <class Io, Is<KeyRegisterResult> M>
void fields(Io& io, M& m) {
  io.choice(m.outcome, "key registration");
  io.text(m.text);
}

// The message of kind `kind` read by its field list.
template <std::size_t... I>
Message readAs(Reader& reader, FrameKind kind, std::index_sequence<I...>) {
  // The fold compares the index with each alternative in turn and stops at the match, which is
  // emplaced and then filled in place. A kind without an alternative would come back as an empty
  // Hello, so decode checks isFrameKind first.
  Message message;
  const std::size_t index = indexOf(kind);
  (void)((index == I ? (fields(reader, message.emplace<I>()), true) : false) || ...);
  return message;
}

}  // namespace

FrameKind kindOf(const Message& message) {
  // Kinds at or past the TLS byte move up by one, so no message is ever sent with that byte as its
  // kind.
  const std::size_t k = message.index() + kFirstFrameKind;
  return static_cast<FrameKind>(k >= kTlsRecordByte ? k + 1 : k);
}

Frame encode(const Message& message) {
  Frame f;
  f.kind = kindOf(message);
  Writer w(f.body);
  std::visit([&](const auto& m) { fields(w, m); }, message);
  return f;
}

// Builds header and body in one buffer, which spares the copy of the body that going through
// encode would cost.
Bytes encodeFrame(const Message& message) {
  Bytes out;
  // File chunks carry bulk data; reserving the exact size keeps the buffer from growing while it
  // is filled.
  if (auto* chunk = std::get_if<FileChunk>(&message)) out.reserve(kFrameHeaderSize + chunk->data.size());
  ByteWriter header(out);
  header.u8(static_cast<std::uint8_t>(kindOf(message)));
  // A placeholder, as the length is known only once the fields are written.
  header.u32(0);
  Writer w(out);
  std::visit([&](const auto& m) { fields(w, m); }, message);
  std::uint32_t length = static_cast<std::uint32_t>(out.size() - kFrameHeaderSize);
  // The length goes in little-endian after the kind byte and leaves out the header: a body of 300
  // bytes is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return out;
}

Decoded decode(Frame frame) {
  Decoded d;
  // The body is moved into the message, so a chunk's data is not copied.
  if (frame.kind == FrameKind::FileChunk) {
    d.message = FileChunk{std::move(frame.body)};
    return d;
  }
  std::string name(frameKindName(frame.kind));
  if (!isFrameKind(static_cast<std::uint8_t>(frame.kind))) {
    d.reason = "malformed " + name + " frame";
    return d;
  }
  Reader r(frame.body);
  Message message = readAs(r, frame.kind, std::make_index_sequence<std::variant_size_v<Message>>{});
  // The field's own reason is asked first, because a failed list leaves its bytes unread and would
  // otherwise be reported as bytes left over.
  if (r.failed()) {
    d.reason = r.why();
  } else if (!r.bytes().ok()) {
    d.reason = "truncated " + name + " frame of " + std::to_string(frame.body.size()) + " bytes";
  } else if (!r.bytes().complete()) {
    d.reason = name + " frame has " + std::to_string(r.bytes().remaining()) + " bytes left over";
  } else {
    d.message = std::move(message);
  }
  return d;
}

// An empty result means the peer can be talked to. The magic is checked first, since the version
// of a stranger's bytes means nothing.
std::optional<std::string> helloProblem(const Hello& hello) {
  if (hello.magic != kProtocolMagic) return "not a Drawmaster peer (bad protocol magic)";
  if (hello.version < kOldestProtocolVersion || hello.version > kProtocolVersion) {
    return "protocol version " + std::to_string(hello.version) + " is not supported: this side speaks versions " +
           std::to_string(kOldestProtocolVersion) + " to " + std::to_string(kProtocolVersion);
  }
  return std::nullopt;
}

}  // namespace dm::net
