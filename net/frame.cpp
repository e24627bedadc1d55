/*
 * Turns frames into wire bytes and supplies the two checks on kinds that go with them: a printable
 * name for messages, and whether a received byte is a kind at all.
 */
#include "net/frame.h"

namespace dm::net {

// The views point at string literals, so they stay valid for the whole run.
std::string_view frameKindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::Hello: return "Hello";
    case FrameKind::Login: return "Login";
    case FrameKind::LoginResult: return "LoginResult";
    case FrameKind::StartGame: return "StartGame";
    case FrameKind::Manifest: return "Manifest";
    case FrameKind::CacheReport: return "CacheReport";
    case FrameKind::DeliveryBegin: return "DeliveryBegin";
    case FrameKind::FileBegin: return "FileBegin";
    case FrameKind::FileChunk: return "FileChunk";
    case FrameKind::FileEnd: return "FileEnd";
    case FrameKind::GameStart: return "GameStart";
    case FrameKind::PlugData: return "PlugData";
    case FrameKind::DialogShow: return "DialogShow";
    case FrameKind::DialogClosed: return "DialogClosed";
    case FrameKind::InstanceEnd: return "InstanceEnd";
    case FrameKind::Error: return "Error";
    case FrameKind::Ping: return "Ping";
    case FrameKind::LoginRetry: return "LoginRetry";
    case FrameKind::ResultNotice: return "ResultNotice";
    case FrameKind::KeyLoginBegin: return "KeyLoginBegin";
    case FrameKind::KeyChallenge: return "KeyChallenge";
    case FrameKind::KeyLogin: return "KeyLogin";
    case FrameKind::KeyRegister: return "KeyRegister";
    case FrameKind::KeyRegisterResult: return "KeyRegisterResult";
  }
  return "unknown kind";
}

bool isFrameKind(std::uint8_t value) {
  // Accepts 1 to 25 except 22, so 21 and 23 pass while 0, 22 and 26 do not.
  return value >= kFirstFrameKind && value <= kLastFrameKind && value != kTlsRecordByte;
}

// The body size is not compared with a limit here; the caller must keep it within what the
// receiver accepts. A Ping with an empty body gives five bytes: 17, then four zero bytes of
// length.
Bytes serializeFrame(const Frame& frame) {
  Bytes out;
  out.reserve(kFrameHeaderSize + frame.body.size());
  ByteWriter w(out);
  w.u8(static_cast<std::uint8_t>(frame.kind));
  w.u32(static_cast<std::uint32_t>(frame.body.size()));
  w.raw(frame.body);
  return out;
}

}  // namespace dm::net
