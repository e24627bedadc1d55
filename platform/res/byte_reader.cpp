/*
 * Decodes and builds little-endian byte sequences. The reader's wider reads are made of narrower
 * ones that end in take(), which checks the bounds and advances the position; after a failure ok_
 * stays false. The writer appends to a growing vector, low byte first.
 */
#include "platform/res/byte_reader.h"

#include <algorithm>

namespace dm::res {

std::span<const std::uint8_t> ByteReader::take(std::size_t size) {
  // offset_ never exceeds the size, so the subtraction cannot wrap, whereas offset_ + size could.
  if (!ok_ || size > bytes_.size() - offset_) {
    ok_ = false;
    return {};
  }
  auto part = bytes_.subspan(offset_, size);
  offset_ += size;
  return part;
}

std::uint8_t ByteReader::u8() {
  auto b = take(1);
  return b.empty() ? 0 : b[0];
}

std::uint16_t ByteReader::u16() {
  auto b = take(2);
  return b.empty() ? 0 : static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t ByteReader::u32() {
  // Separate statements fix the order, which the operands of | would not. With three bytes left
  // the low half is real and the high half zero, so the value counts only if ok() holds.
  std::uint32_t low = u16();
  std::uint32_t high = u16();
  return low | high << 16;
}

std::uint64_t ByteReader::u64() {
  std::uint64_t low = u32();
  std::uint64_t high = u32();
  return low | high << 32;
}

void ByteReader::seek(std::size_t offset) {
  // An offset equal to the size is valid and leaves nothing to read. Seeking does not clear an
  // earlier failure.
  if (offset > bytes_.size()) {
    ok_ = false;
    return;
  }
  offset_ = offset;
}

void ByteWriter::u16(std::uint16_t value) {
  bytes_.push_back(static_cast<std::uint8_t>(value));
  bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value) {
  u16(static_cast<std::uint16_t>(value));
  u16(static_cast<std::uint16_t>(value >> 16));
}

void ByteWriter::append(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

void ByteWriter::align(std::size_t alignment) {
  // `alignment` must not be zero. Size 5 with alignment 4 gains three zeros.
  while (bytes_.size() % alignment != 0) {
    bytes_.push_back(0);
  }
}

void ByteWriter::patchU16(std::size_t offset, std::uint16_t value) {
  bytes_.at(offset) = static_cast<std::uint8_t>(value);
  bytes_.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

std::span<const std::uint8_t> subspan(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size) {
  if (offset > bytes.size() || size > bytes.size() - offset) {
    return {};
  }
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

static char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return upper(x) == upper(y); });
}

std::string toUpperAscii(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), upper);
  return result;
}

}  // namespace dm::res
