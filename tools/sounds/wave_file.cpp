#include "tools/sounds/wave_file.h"

#include <cstring>
#include <string_view>

namespace dm::tools {
namespace {

// Writes into a buffer sized once up front: growing it tag by tag made GCC 12's
// flow analysis at -O2 see an overflow in libstdc++'s inlined insert.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void tag(std::string_view t) {
    std::memcpy(out_.data() + at_, t.data(), t.size());
    at_ += t.size();
  }
  void u16(std::uint16_t v) {
    out_[at_++] = static_cast<std::uint8_t>(v & 0xFF);
    out_[at_++] = static_cast<std::uint8_t>(v >> 8);
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> encodeWave(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out(44 + std::size_t{dataBytes});
  Writer w(out);
  w.tag("RIFF");
  w.u32(36 + dataBytes);
  w.tag("WAVE");
  w.tag("fmt ");
  w.u32(16);
  w.u16(1);  // PCM
  w.u16(1);  // mono
  w.u32(rate);
  w.u32(rate * 2);
  w.u16(2);
  w.u16(16);
  w.tag("data");
  w.u32(dataBytes);
  for (std::int16_t s : samples) w.u16(static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace dm::tools
