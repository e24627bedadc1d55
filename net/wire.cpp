/*
 * Builds wider integers from narrower ones, low half first, down to single bytes, so the layout
 * does not depend on the machine's byte order. The writer appends to the caller's vector. The
 * reader moves pos_ forward over its span, and its reads all pass through take(), whose failure
 * sticks: later reads give 0 or empty results.
 */
#include "net/wire.h"

namespace dm::net {

void ByteWriter::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
  u16(static_cast<std::uint16_t>(v));
  u16(static_cast<std::uint16_t>(v >> 16));
}

void ByteWriter::u64(std::uint64_t v) {
  u32(static_cast<std::uint32_t>(v));
  u32(static_cast<std::uint32_t>(v >> 32));
}

void ByteWriter::text(std::string_view s) {
  if (s.size() > 0xFFFF) s = s.substr(0, 0xFFFF);
  u16(static_cast<std::uint16_t>(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

void ByteWriter::blob(ByteView b) {
  u32(static_cast<std::uint32_t>(b.size()));
  raw(b);
}

void ByteWriter::raw(ByteView b) { out_.insert(out_.end(), b.begin(), b.end()); }

bool ByteReader::take(std::size_t n) {
  // Comparing n with the bytes left, rather than pos_ + n with the size, cannot overflow for a
  // huge n.
  if (!ok_ || in_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8() {
  if (!take(1)) return 0;
  return in_[pos_++];
}

std::uint16_t ByteReader::u16() {
  // Two statements, because the operands of | have no fixed order of evaluation: bytes 34 12 must
  // give 0x1234.
  std::uint16_t lo = u8();
  std::uint16_t hi = u8();
  return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::uint32_t ByteReader::u32() {
  std::uint32_t lo = u16();
  std::uint32_t hi = u16();
  return lo | (hi << 16);
}

std::uint64_t ByteReader::u64() {
  std::uint64_t lo = u32();
  std::uint64_t hi = u32();
  return lo | (hi << 32);
}

std::string ByteReader::text() {
  std::size_t n = u16();
  if (!take(n)) return {};
  std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
  pos_ += n;
  return s;
}

// A length beyond the bytes left fails in take() before anything is allocated.
Bytes ByteReader::blob() { return raw(u32()); }

Bytes ByteReader::raw(std::size_t n) {
  if (!take(n)) return {};
  Bytes b(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += n;
  return b;
}

Bytes ByteReader::rest() { return raw(remaining()); }

}  // namespace dm::net
