// The version-information reader on any block: a block it accepts loads into a
// buffer of the size it named, and every value a query finds lies inside that
// buffer.
#include <vector>

#include "platform/version/version.h"
#include "tests/fuzz/fuzz_rule.h"

namespace {

// A failed query is fine. For a value found, `unit` is the number of bytes that one step of
// `length` stands for; the product is taken in 64 bits and compared with the bytes left, so a huge
// length cannot wrap round and pass.
void queryInside(const std::vector<std::uint8_t>& buffer, const std::string& path, std::uint32_t unit) {
  const void* value = nullptr;
  std::uint32_t length = 0;
  if (!dm::ver::VerQueryValue(buffer.data(), path.c_str(), &value, &length)) return;
  const auto* at = static_cast<const std::uint8_t*>(value);
  DM_FUZZ_RULE(at >= buffer.data() && at <= buffer.data() + buffer.size());
  DM_FUZZ_RULE(std::uint64_t(length) * unit <= std::uint64_t(buffer.data() + buffer.size() - at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> block(data, size);
  const std::uint32_t needed = dm::ver::versionInfoSize(block);
  if (needed == 0) return 0;
  // Checked before the buffer is allocated: the size must stay below 67108864 bytes.
  DM_FUZZ_RULE(needed < (64u << 20));
  std::vector<std::uint8_t> buffer(needed);
  DM_FUZZ_RULE(dm::ver::loadVersionInfo(block, needed, buffer.data()) != 0);
  queryInside(buffer, "\\", 1);
  queryInside(buffer, "\\VarFileInfo\\Translation", 1);
  const void* value = nullptr;
  std::uint32_t length = 0;
  // Used when the block names no translation of its own.
  std::string translation = "040904E4";
  if (dm::ver::VerQueryValue(buffer.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    // Two little-endian words as eight hex digits: bytes 09 04 E4 04 give 040904E4. The ninth char
    // holds the closing zero.
    const auto* t = static_cast<const std::uint8_t*>(value);
    char text[9];
    std::snprintf(text, sizeof text, "%04X%04X", t[0] | t[1] << 8, t[2] | t[3] << 8);
    translation = text;
  }
  for (const char* name : {"CompanyName", "FileDescription", "FileVersion", "InternalName", "ProductName"}) {
    queryInside(buffer, "\\StringFileInfo\\" + translation + "\\" + name, 1);
  }
  return 0;
}
