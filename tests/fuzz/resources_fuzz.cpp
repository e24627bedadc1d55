// The resource directory on any bytes: a damaged directory behaves as empty,
// and one it accepts finds every picture it lists, by its name in any case.
// Each dialog it holds goes through the dialog-template decoder.
#include <cctype>

#include "platform/res/dialog_template.h"
#include "platform/res/resources.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto resources = dm::res::Resources::copy({data, size});
  const auto names = resources.pictureNames();
  if (resources.empty()) {
    DM_FUZZ_RULE(names.empty() && resources.version().empty() && resources.dialog(1).empty());
    return 0;
  }
  for (const auto& name : names) {
    DM_FUZZ_RULE(!resources.picture(name).empty());
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DM_FUZZ_RULE(resources.picture(lower).data() == resources.picture(name).data());
  }
  for (std::uint16_t id : {1, 100, 101, 200, 0xFFFF}) {
    if (auto bytes = resources.dialog(id); !bytes.empty()) (void)dm::res::decodeDialogTemplate(bytes);
  }
  return 0;
}
