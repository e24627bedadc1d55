// One frame of the host <-> terminal protocol:
//
//   offset 0  u8   kind (FrameKind)
//   offset 1  u32  body length, little-endian, at most the link's frame limit
//   offset 5       body (layout per kind, see messages.h)
//
// The kind comes first so that a plain link always opens with byte 0x01 (Hello)
// and a TLS link with 0x16 (a TLS handshake record); the listener tells them
// apart by that one byte.
#ifndef DM_NET_FRAME_H
#define DM_NET_FRAME_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/wire.h"

namespace dm::net {

enum class FrameKind : std::uint8_t {
  Hello = 1,
  Login = 2,
  LoginResult = 3,
  StartGame = 4,
  Manifest = 5,
  CacheReport = 6,
  DeliveryBegin = 7,
  FileBegin = 8,
  FileChunk = 9,
  FileEnd = 10,
  GameStart = 11,
  PlugData = 12,
  DialogShow = 13,
  DialogClosed = 14,
  InstanceEnd = 15,
  Error = 16,
  Ping = 17,
  LoginRetry = 18,
  ResultNotice = 19,
  KeyLoginBegin = 20,
  KeyChallenge = 21,
  // 22 (0x16) is no kind: it opens a TLS record, which a plain link refuses as such.
  KeyLogin = 23,
  KeyRegister = 24,
  KeyRegisterResult = 25,
};

inline constexpr std::uint8_t kFirstFrameKind = 1;
inline constexpr std::uint8_t kLastFrameKind = 25;
inline constexpr std::uint8_t kTlsRecordByte = 0x16;
// Kinds there are: every value from the first to the last but the TLS byte.
inline constexpr std::size_t kFrameKindCount = kLastFrameKind - kFirstFrameKind;
inline constexpr std::size_t kFrameHeaderSize = 5;
// Default limit on a frame body: a file chunk and its header fit with room to spare.
inline constexpr std::size_t kMaxFrameBody = 256 * 1024;
// Delivered files travel in chunks of at most this many bytes.
inline constexpr std::size_t kFileChunkSize = 64 * 1024;

struct Frame {
  FrameKind kind = FrameKind::Ping;
  Bytes body;
};

// "Hello", "Login", ...; "kind 0x2a" for a value outside the list.
std::string_view frameKindName(FrameKind kind);
bool isFrameKind(std::uint8_t value);

// Header and body, ready for the wire.
Bytes serializeFrame(const Frame& frame);

}  // namespace dm::net

#endif
