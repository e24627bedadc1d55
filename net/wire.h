// Little-endian field encoding shared by every message body. The reader never
// reads past its span: a short or overlong field sets a failure that the caller
// checks once at the end.
#ifndef DM_NET_WIRE_H
#define DM_NET_WIRE_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dm::net {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}

  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  // u16 length, then the bytes; longer texts are cut to 65535 bytes.
  void text(std::string_view s);
  // u32 length, then the bytes.
  void blob(ByteView b);
  // The bytes alone; the reader takes them by a known length or as the rest.
  void raw(ByteView b);

 private:
  Bytes& out_;
};

class ByteReader {
 public:
  explicit ByteReader(ByteView in) : in_(in) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  std::string text();
  Bytes blob();
  Bytes raw(std::size_t n);
  Bytes rest();

  // True when every read so far fitted and nothing is left over.
  bool complete() const { return ok_ && pos_ == in_.size(); }
  bool ok() const { return ok_; }
  std::size_t remaining() const { return ok_ ? in_.size() - pos_ : 0; }

 private:
  bool take(std::size_t n);
  ByteView in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace dm::net

#endif
