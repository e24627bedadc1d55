// One result of the top-ten table, byte for byte as it lies in "TOPBOARD.DAT".
#ifndef DM_COMMON_TOP_TEN_ENTRY_H
#define DM_COMMON_TOP_TEN_ENTRY_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dm {

inline constexpr std::size_t kTopTenHandleCapacity = 15;

// 66 bytes: handle length (0..15), 15 handle characters, 44 reserved, the signed
// little-endian score at 60, 2 reserved. The reserved bytes and the handle bytes
// past its length carry nothing; they are kept as loaded or as the slot held them.
struct TTopTenEntry {
  uint8_t handleLength;
  char handleChars[kTopTenHandleCapacity];
  uint8_t reserved1[44];
  uint8_t scoreBytes[4];
  uint8_t reserved2[2];

  // At most 15 characters, whatever the length byte says.
  std::string_view Handle() const;
  // Stores the first 15 characters; the bytes past them keep what they held.
  void setHandle(std::string_view handle);

  int32_t Score() const;
  void setScore(int32_t score);

  // An empty handle with score 0.
  bool isFree() const { return handleLength == 0 && Score() == 0; }
};

static_assert(sizeof(TTopTenEntry) == 66);
static_assert(offsetof(TTopTenEntry, scoreBytes) == 60);

}  // namespace dm

#endif
