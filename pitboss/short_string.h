// A length-prefixed string of fixed capacity, as the module's records hold text.
#ifndef DM_PITBOSS_SHORT_STRING_H
#define DM_PITBOSS_SHORT_STRING_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dm {

template <std::size_t Capacity>
struct ShortString {
  static_assert(Capacity <= 255, "the length is one byte");

  uint8_t length = 0;
  char chars[Capacity] = {};

  // Keeps the first Capacity characters.
  void assign(std::string_view text) {
    length = static_cast<uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.begin(), length, chars);
  }
  std::string_view view() const { return {chars, length}; }
};

}  // namespace dm

#endif
