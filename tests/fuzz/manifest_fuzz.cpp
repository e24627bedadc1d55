// The manifest parser on any text: it accepts only the one exact layout, so a
// manifest it accepts formats back to the very same bytes.
#include "net/manifest.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto manifest = dm::net::parseManifest({data, size}, error);
  if (!manifest) {
    DM_FUZZ_RULE(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  DM_FUZZ_RULE(manifest->files.size() == dm::net::kBundleFiles.size());
  DM_FUZZ_RULE(dm::net::formatManifest(*manifest) == dm::net::Bytes(data, data + size));
  return 0;
}
