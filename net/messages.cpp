#include "net/messages.h"

#include <algorithm>

namespace dm::net {

namespace {

// The variant's alternatives follow FrameKind, one apart.
static_assert(std::variant_size_v<Message> == kLastFrameKind);
static_assert(std::is_same_v<std::variant_alternative_t<0, Message>, Hello>);
static_assert(std::is_same_v<std::variant_alternative_t<kLastFrameKind - 1, Message>, Ping>);

void put(ByteWriter& w, const Hello& m) {
  w.u32(m.magic);
  w.u16(m.version);
  w.text(m.program);
}
void put(ByteWriter& w, const Login& m) {
  w.u8(static_cast<std::uint8_t>(m.method));
  w.text(m.user);
  w.text(m.secret);
}
void put(ByteWriter& w, const LoginResult& m) {
  w.u8(static_cast<std::uint8_t>(m.status));
  w.text(m.text);
}
void put(ByteWriter&, const StartGame&) {}
void put(ByteWriter& w, const Manifest& m) {
  w.blob(m.manifest);
  w.blob(m.signature);
}
void put(ByteWriter& w, const CacheReport& m) {
  w.text(m.companyName);
  w.text(m.internalName);
  w.text(m.fileVersion);
  w.text(m.fileDescription);
  w.blob(m.fixedInfo);
  w.u16(static_cast<std::uint16_t>(m.files.size()));
  for (const auto& f : m.files) {
    w.text(f.name);
    w.raw(f.sha256);
  }
}
void put(ByteWriter& w, const DeliveryBegin& m) {
  w.u32(m.totalSize);
  w.u16(m.fileCount);
}
void put(ByteWriter& w, const FileBegin& m) {
  w.text(m.name);
  w.u32(m.size);
}
void put(ByteWriter& w, const FileChunk& m) { w.raw(m.data); }
void put(ByteWriter& w, const FileEnd& m) { w.raw(m.sha256); }
void put(ByteWriter& w, const GameStart& m) {
  w.u32(m.instance);
  w.text(m.title);
  w.text(m.clientModule);
  w.u8(static_cast<std::uint8_t>(m.delivery));
}
void put(ByteWriter& w, const PlugData& m) {
  w.u32(m.instance);
  w.raw(m.message);
}
void put(ByteWriter& w, const DialogShow& m) {
  w.u32(m.instance);
  w.u16(m.templateId);
  w.text(m.title);
  w.blob(m.dialogTemplate);
  w.u16(static_cast<std::uint16_t>(m.texts.size()));
  for (const auto& t : m.texts) {
    w.u16(t.controlId);
    w.text(t.text);
  }
}
void put(ByteWriter& w, const DialogClosed& m) {
  w.u32(m.instance);
  w.u16(m.command);
}
void put(ByteWriter& w, const InstanceEnd& m) { w.u32(m.instance); }
void put(ByteWriter& w, const Error& m) {
  w.u16(static_cast<std::uint16_t>(m.code));
  w.text(m.text);
}
void put(ByteWriter&, const Ping&) {}

Sha256 sha(ByteReader& r) {
  Sha256 s{};
  Bytes b = r.raw(s.size());
  if (b.size() == s.size()) std::copy(b.begin(), b.end(), s.begin());
  return s;
}

// Each reader returns the message or nothing; `why` names what is wrong when
// more than "the body does not fit" can be said.
std::optional<Message> get(ByteReader& r, FrameKind kind, std::string& why) {
  switch (kind) {
    case FrameKind::Hello: {
      Hello m;
      m.magic = r.u32();
      m.version = r.u16();
      // Another version may lay out the rest differently; magic and version are
      // enough to refuse it with a clear reason.
      if (m.magic != kProtocolMagic || m.version != kProtocolVersion) {
        (void)r.rest();
        return m;
      }
      m.program = r.text();
      return m;
    }
    case FrameKind::Login: {
      Login m;
      std::uint8_t method = r.u8();
      if (method != 1 && method != 2) {
        why = "unknown login method " + std::to_string(method);
        return std::nullopt;
      }
      m.method = static_cast<LoginMethod>(method);
      m.user = r.text();
      m.secret = r.text();
      return m;
    }
    case FrameKind::LoginResult: {
      LoginResult m;
      std::uint8_t status = r.u8();
      if (status > 2) {
        why = "unknown login status " + std::to_string(status);
        return std::nullopt;
      }
      m.status = static_cast<LoginStatus>(status);
      m.text = r.text();
      return m;
    }
    case FrameKind::StartGame: return StartGame{};
    case FrameKind::Manifest: {
      Manifest m;
      m.manifest = r.blob();
      m.signature = r.blob();
      return m;
    }
    case FrameKind::CacheReport: {
      CacheReport m;
      m.companyName = r.text();
      m.internalName = r.text();
      m.fileVersion = r.text();
      m.fileDescription = r.text();
      m.fixedInfo = r.blob();
      std::size_t count = r.u16();
      // Each entry takes at least 34 bytes, so a huge count fails before it allocates.
      if (count * 34 > r.remaining()) {
        why = "CacheReport lists more files than its body holds";
        return std::nullopt;
      }
      for (std::size_t i = 0; i < count; ++i) {
        CachedFile f;
        f.name = r.text();
        f.sha256 = sha(r);
        m.files.push_back(std::move(f));
      }
      return m;
    }
    case FrameKind::DeliveryBegin: {
      DeliveryBegin m;
      m.totalSize = r.u32();
      m.fileCount = r.u16();
      return m;
    }
    case FrameKind::FileBegin: {
      FileBegin m;
      m.name = r.text();
      m.size = r.u32();
      return m;
    }
    case FrameKind::FileChunk: return FileChunk{r.rest()};
    case FrameKind::FileEnd: return FileEnd{sha(r)};
    case FrameKind::GameStart: {
      GameStart m;
      m.instance = r.u32();
      m.title = r.text();
      m.clientModule = r.text();
      std::uint8_t delivery = r.u8();
      if (delivery > 1) {
        why = "unknown delivery mark " + std::to_string(delivery);
        return std::nullopt;
      }
      m.delivery = static_cast<Delivery>(delivery);
      return m;
    }
    case FrameKind::PlugData: {
      PlugData m;
      m.instance = r.u32();
      m.message = r.rest();
      if (m.message.size() > 0xFFFF) {
        why = "plug-in message of " + std::to_string(m.message.size()) + " bytes exceeds 65535";
        return std::nullopt;
      }
      return m;
    }
    case FrameKind::DialogShow: {
      DialogShow m;
      m.instance = r.u32();
      m.templateId = r.u16();
      m.title = r.text();
      m.dialogTemplate = r.blob();
      std::size_t count = r.u16();
      if (count * 4 > r.remaining()) {
        why = "DialogShow lists more texts than its body holds";
        return std::nullopt;
      }
      for (std::size_t i = 0; i < count; ++i) {
        DialogText t;
        t.controlId = r.u16();
        t.text = r.text();
        m.texts.push_back(std::move(t));
      }
      return m;
    }
    case FrameKind::DialogClosed: {
      DialogClosed m;
      m.instance = r.u32();
      m.command = r.u16();
      return m;
    }
    case FrameKind::InstanceEnd: return InstanceEnd{r.u32()};
    case FrameKind::Error: {
      Error m;
      m.code = static_cast<ErrorCode>(r.u16());
      m.text = r.text();
      return m;
    }
    case FrameKind::Ping: return Ping{};
  }
  why = "unknown frame kind";
  return std::nullopt;
}

}  // namespace

FrameKind kindOf(const Message& message) {
  return static_cast<FrameKind>(message.index() + kFirstFrameKind);
}

Frame encode(const Message& message) {
  Frame f;
  f.kind = kindOf(message);
  ByteWriter w(f.body);
  std::visit([&](const auto& m) { put(w, m); }, message);
  return f;
}

Bytes encodeFrame(const Message& message) {
  Bytes out;
  if (auto* chunk = std::get_if<FileChunk>(&message)) out.reserve(kFrameHeaderSize + chunk->data.size());
  ByteWriter w(out);
  w.u8(static_cast<std::uint8_t>(kindOf(message)));
  w.u32(0);
  std::visit([&](const auto& m) { put(w, m); }, message);
  std::uint32_t length = static_cast<std::uint32_t>(out.size() - kFrameHeaderSize);
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return out;
}

Decoded decode(Frame frame) {
  Decoded d;
  if (frame.kind == FrameKind::FileChunk) {
    d.message = FileChunk{std::move(frame.body)};
    return d;
  }
  ByteReader r(frame.body);
  std::string why;
  auto message = get(r, frame.kind, why);
  std::string name(frameKindName(frame.kind));
  if (!message) {
    d.reason = why.empty() ? "malformed " + name + " frame" : why;
  } else if (!r.ok()) {
    d.reason = "truncated " + name + " frame of " + std::to_string(frame.body.size()) + " bytes";
  } else if (!r.complete()) {
    d.reason = name + " frame has " + std::to_string(r.remaining()) + " bytes left over";
  } else {
    d.message = std::move(message);
  }
  return d;
}

std::optional<std::string> helloProblem(const Hello& hello) {
  if (hello.magic != kProtocolMagic) return "not a Drawmaster peer (bad protocol magic)";
  if (hello.version != kProtocolVersion) {
    return "protocol version " + std::to_string(hello.version) +
           " is not supported: this side speaks version " + std::to_string(kProtocolVersion);
  }
  return std::nullopt;
}

}  // namespace dm::net
