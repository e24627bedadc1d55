// The dialog-template decoder on any bytes: a template it accepts encodes and
// decodes again to the same template.
#include "platform/res/dialog_template.h"
#include "tests/fuzz/fuzz_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto dialog = dm::res::decodeDialogTemplate({data, size});
  if (!dialog) return 0;
  const auto again = dm::res::decodeDialogTemplate(dm::res::encodeDialogTemplate(*dialog));
  DM_FUZZ_RULE(again && *again == *dialog);
  return 0;
}
