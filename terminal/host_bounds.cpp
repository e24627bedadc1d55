#include "terminal/host_bounds.h"

#include <algorithm>
#include <cstdlib>

namespace dm::term {

namespace {

std::string passed(const std::string& what, long long value, int bound, const char* setting) {
  return "the host's dialog " + what + " " + std::to_string(value) + ", more than the " + std::to_string(bound) +
         " allowed (--" + setting + "): refused";
}

// How far a rectangle reaches from the dialog's origin, in either direction.
int reach(const res::DialogRect& r) {
  return std::max({std::abs(r.x), std::abs(r.y), std::abs(r.x + r.width), std::abs(r.y + r.height)});
}

}  // namespace

std::optional<std::string> dialogProblem(const net::DialogShow& show, const res::DialogTemplate& dialog,
                                         const HostBounds& bounds) {
  const int units = bounds.maxDialogUnits;
  if (dialog.rect.width > units || dialog.rect.height > units || dialog.rect.width < 0 || dialog.rect.height < 0) {
    return passed("measures " + std::to_string(dialog.rect.width) + " x", dialog.rect.height, units,
                  "max-dialog-units");
  }
  if (dialog.pointSize > bounds.maxDialogFont) {
    return passed("asks for a font of", dialog.pointSize, bounds.maxDialogFont, "max-dialog-font");
  }
  const auto controls = static_cast<long long>(dialog.controls.size());
  if (controls > bounds.maxDialogControls) {
    return passed("has controls:", controls, bounds.maxDialogControls, "max-dialog-controls");
  }
  const auto texts = static_cast<long long>(show.texts.size());
  if (texts > bounds.maxDialogControls) {
    return passed("sets texts:", texts, bounds.maxDialogControls, "max-dialog-controls");
  }
  for (const auto& control : dialog.controls) {
    if (reach(control.rect) > units) {
      return passed("has a control reaching", reach(control.rect), units, "max-dialog-units");
    }
  }
  return std::nullopt;
}

}  // namespace dm::term
