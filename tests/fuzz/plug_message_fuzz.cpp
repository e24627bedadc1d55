// The plug message reader on whatever a runtime delivers: it reads exactly the
// bytes that are there (the sanitizer sees any read past the length) and a
// field is present exactly when the message reaches it.
#include <algorithm>
#include <vector>

#include "common/plug_message.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(size, 0xFFFF));
  // A copy of exactly `length` bytes, so one byte too far is a heap overflow.
  const std::vector<std::uint8_t> message(data, data + length);
  const dm::PlugMessageReader reader(message.data(), length);
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(message[at] | message[at + 1] << 8); };
  DM_FUZZ_RULE(reader.code().has_value() == (length >= 3));
  if (reader.code()) DM_FUZZ_RULE(*reader.code() == u16(1));
  DM_FUZZ_RULE(reader.score().has_value() == (length >= 5));
  if (reader.score()) DM_FUZZ_RULE(*reader.score() == u16(3));
  DM_FUZZ_RULE(reader.flag().has_value() == (length >= 7));
  if (reader.flag()) DM_FUZZ_RULE(*reader.flag() == message[6]);
  return 0;
}
