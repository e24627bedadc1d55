/*
 * Turns a pixel-art character into its palette index, or -1 for a character without an ink.
 */
#include "tools/artwork/palette.h"

#include <string_view>

namespace dm::tools {

int inkOf(char c) {
  // The position is the Ink value, so both lists must keep one order: 'r' stands at 3, kDarkRed.
  constexpr std::string_view keys = "KWRrYyBbSlgGLPCO";
  const auto at = keys.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace dm::tools
