// The wave header reader on any file: what it accepts is playable PCM whose
// samples lie inside the bytes given.
#include "platform/sound/wave_header.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto info = dm::snd::parseWaveHeader({data, size});
  if (!info) return 0;
  DM_FUZZ_RULE(info->format == 1);
  DM_FUZZ_RULE(info->channels >= 1 && info->channels <= 8);
  DM_FUZZ_RULE(info->bitsPerSample == 8 || info->bitsPerSample == 16);
  DM_FUZZ_RULE(std::uint64_t(info->dataOffset) + info->dataBytes <= size);
  DM_FUZZ_RULE(info->lengthMs() >= 0);
  return 0;
}
