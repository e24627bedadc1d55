/*
 * Converts an entry's raw bytes to and from a handle and a score, limiting the handle in both
 * directions.
 */
#include "common/top_ten_entry.h"

#include <algorithm>

namespace dm {

std::string_view TTopTenEntry::Handle() const {
  return {handleChars, std::min<std::size_t>(handleLength, kTopTenHandleCapacity)};
}

void TTopTenEntry::setHandle(std::string_view handle) {
  const std::size_t stored = std::min(handle.size(), kTopTenHandleCapacity);
  std::copy_n(handle.begin(), stored, handleChars);
  handleLength = static_cast<uint8_t>(stored);
}

int32_t TTopTenEntry::Score() const {
  // Bytes are widened to unsigned before shifting, so a top byte of 0x80 or more cannot overflow a
  // signed int; four bytes of 0xFF give -1.
  const uint32_t raw = uint32_t{scoreBytes[0]} | uint32_t{scoreBytes[1]} << 8 | uint32_t{scoreBytes[2]} << 16 |
                       uint32_t{scoreBytes[3]} << 24;
  return static_cast<int32_t>(raw);
}

void TTopTenEntry::setScore(int32_t score) {
  const auto raw = static_cast<uint32_t>(score);
  for (int i = 0; i < 4; ++i) scoreBytes[i] = static_cast<uint8_t>(raw >> (8 * i));
}

}  // namespace dm
