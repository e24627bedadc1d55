#pragma once

// Little-endian reading and writing over untrusted bytes. A reader that runs
// past its end stays failed and yields zeros, so a parser can read a whole
// record and check ok() once.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dm::res {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  // `size` raw bytes; an empty span (and failure) when fewer remain.
  std::span<const std::uint8_t> take(std::size_t size);
  void seek(std::size_t offset);

  bool ok() const { return ok_; }
  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  void u16(std::uint16_t value);
  void u32(std::uint32_t value);
  void append(std::span<const std::uint8_t> bytes);
  void append(std::string_view text);
  // Pads with zeros up to a multiple of `alignment`.
  void align(std::size_t alignment);
  // Overwrites a 16-bit value written earlier.
  void patchU16(std::size_t offset, std::uint16_t value);

  std::size_t size() const { return bytes_.size(); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The span of [offset, offset + size) inside `bytes`, or an empty span when any
// part of it lies outside; computed without overflow.
std::span<const std::uint8_t> subspan(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size);

// ASCII letters compared without regard to case; other bytes exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toUpperAscii(std::string_view text);

}  // namespace dm::res
