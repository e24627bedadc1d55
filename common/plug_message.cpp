/*
 * Builds outgoing messages and reads delivered ones. The code alone fixes a message's length, and
 * that length decides whether a score is written. Received codes and scores share one
 * bounds-checked read, so a short delivery yields an empty optional.
 */
#include "common/plug_message.h"

namespace dm {

uint16_t plugMessageLength(uint16_t code) {
  switch (code) {
    case smScore:
    case smTopTen: return kPlugClientLongLength;
    case smReannounce:
    case smScoreAck:
    case smTopTenAck: return kPlugHostLongLength;
    default: return kPlugHeaderLength;
  }
}

TPlugMessage makePlugMessage(uint16_t code, uint16_t score) {
  TPlugMessage message;
  message.length = plugMessageLength(code);
  message.bytes[0] = kPlugMarker;
  message.bytes[kPlugCodeOffset] = static_cast<uint8_t>(code & 0xFF);
  message.bytes[kPlugCodeOffset + 1] = static_cast<uint8_t>(code >> 8);
  if (message.length == kPlugClientLongLength) {
    message.bytes[kPlugScoreOffset] = static_cast<uint8_t>(score & 0xFF);
    message.bytes[kPlugScoreOffset + 1] = static_cast<uint8_t>(score >> 8);
  }
  return message;
}

// A null message counts as length 0, so every accessor answers nullopt before bytes_ is touched.
PlugMessageReader::PlugMessageReader(const void* message, uint16_t length)
    : bytes_(static_cast<const uint8_t*>(message)), length_(message ? length : 0) {}

std::optional<uint16_t> PlugMessageReader::readU16(uint16_t offset) const {
  // The sum is computed as int and cannot wrap at 65535; the score at offset 3 needs a length of
  // at least 5.
  if (length_ < offset + 2) return std::nullopt;
  return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

std::optional<uint16_t> PlugMessageReader::code() const { return readU16(kPlugCodeOffset); }

std::optional<uint16_t> PlugMessageReader::score() const { return readU16(kPlugScoreOffset); }

std::optional<uint8_t> PlugMessageReader::flag() const {
  if (length_ < kPlugFlagOffset + 1) return std::nullopt;
  return bytes_[kPlugFlagOffset];
}

}  // namespace dm
