// The byte messages that dealdesk.dll and pitboss.dll exchange through their runtimes.
//
// Layout (little-endian): byte 0 marker (1), bytes 1-2 code, bytes 3-4 score,
// byte 5 reserved, byte 6 flag, bytes 7.. reserved; every byte not named is 0.
// The length belongs to the code (plugMessageLength). Receivers look at nothing
// but the code, the score of an smScore and the flag of an smTopTen, and never
// read past the length the runtime delivered (PlugMessageReader).
#ifndef DM_COMMON_PLUG_MESSAGE_H
#define DM_COMMON_PLUG_MESSAGE_H

#include <array>
#include <cstdint>
#include <optional>

namespace dm {

enum TPlugCode : uint16_t {
  smOpen = 0,
  smClose = 1,
  smOpenAck = 2,
  smCloseAck = 3,
  smResync = 5002,
  smScore = 5100,
  smScoreAck = 5101,
  smTopTenAck = 5102,
  smTopTen = 5103,
  smReannounce = 6005,
};

inline constexpr uint16_t kPlugHeaderLength = 3;       // marker and code alone
inline constexpr uint16_t kPlugClientLongLength = 45;  // smScore, smTopTen
inline constexpr uint16_t kPlugHostLongLength = 250;   // smReannounce, smScoreAck, smTopTenAck
inline constexpr uint16_t kPlugMaxLength = kPlugHostLongLength;

inline constexpr uint8_t kPlugMarker = 1;
inline constexpr uint16_t kPlugCodeOffset = 1;
inline constexpr uint16_t kPlugScoreOffset = 3;
inline constexpr uint16_t kPlugFlagOffset = 6;

// The length a sender uses for `code`: 45 for the client's long form, 250 for the
// host's, 3 (the header alone) for every other code, smResync and unknown ones included.
uint16_t plugMessageLength(uint16_t code);

// One outgoing message: a zeroed 250-byte buffer of which the first `length`
// bytes are sent. The sender owns it; the runtime copies the bytes during the send.
struct TPlugMessage {
  std::array<uint8_t, kPlugMaxLength> bytes{};
  uint16_t length = 0;

  const uint8_t* data() const { return bytes.data(); }
};

// The message of `code` at its own length: marker 1, the code, `score` in bytes 3-4
// of the client's 45-byte form (smScore, smTopTen), zeros everywhere else.
TPlugMessage makePlugMessage(uint16_t code, uint16_t score = 0);

// Reads a delivered message without ever touching a byte at or past `length`.
// The pointer is borrowed for the reader's lifetime; nothing is copied.
class PlugMessageReader {
 public:
  PlugMessageReader(const void* message, uint16_t length);

  // Bytes 1-2; none when the message is shorter than the header.
  std::optional<uint16_t> code() const;
  // Bytes 3-4 taken unsigned; none when the message ends before byte 5.
  std::optional<uint16_t> score() const;
  // Byte 6; none when the message ends before byte 7.
  std::optional<uint8_t> flag() const;

 private:
  std::optional<uint16_t> readU16(uint16_t offset) const;

  const uint8_t* bytes_;
  uint16_t length_;
};

}  // namespace dm

#endif
