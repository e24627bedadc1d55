// The BMP decoder on any bytes: a picture it accepts has sane dimensions, and
// encoding it as 24-bit and decoding that again gives the same picture.
#include "platform/gfx/bmp.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dm::gfx::Picture picture;
  const dm::gfx::BmpError error = dm::gfx::decodeBmp({data, size}, picture);
  if (error != dm::gfx::BmpError::None) {
    DM_FUZZ_RULE(picture.empty());
    return 0;
  }
  DM_FUZZ_RULE(!picture.empty());
  // A picture cannot hold more pixels than its bytes could describe at one bit each.
  DM_FUZZ_RULE(std::uint64_t(picture.width()) * std::uint64_t(picture.height()) <= std::uint64_t(size) * 8);
  const auto again = dm::gfx::encodeBmp(picture, dm::gfx::BmpDepth::Bits24);
  dm::gfx::Picture back;
  DM_FUZZ_RULE(dm::gfx::decodeBmp(again, back) == dm::gfx::BmpError::None);
  DM_FUZZ_RULE(back.width() == picture.width() && back.height() == picture.height());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) DM_FUZZ_RULE(back.at(x, y) == picture.at(x, y));
  return 0;
}
