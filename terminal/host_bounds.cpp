/*
 * Measures what a host sends against the configured limits. backlogCost prices a message, and
 * HostBacklog keeps a shared running total of such prices, which add raises and taken lowers, so
 * both must be given the same cost for one message. dialogProblem compares a parsed dialog and its
 * texts with the bounds and reports the first one passed.
 */
#include "terminal/host_bounds.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace dm::term {

namespace {

std::string passed(const std::string& what, long long value, int bound, const char* setting) {
  return "the host's dialog " + what + " " + std::to_string(value) + ", more than the " + std::to_string(bound) +
         " allowed (--" + setting + "): refused";
}

// How far a rectangle reaches from the dialog's origin, in either direction.
int reach(const res::DialogRect& r) {
  // The far edges count as well as the origin: x -10, y 5, width 100, height 20 gives max(10, 5,
  // 90, 25) = 90.
  return std::max({std::abs(r.x), std::abs(r.y), std::abs(r.x + r.width), std::abs(r.y + r.height)});
}

}  // namespace

bool HostBacklog::add(std::size_t cost) {
  // fetch_add returns the total from before the addition, so each caller tests a sum that includes
  // its own cost even when threads add at once. With a limit of 100 and 90 held, 10 more is
  // accepted and 11 is refused.
  if (held_.fetch_add(cost) + cost <= limit_) return true;
  // The refused cost was already added and has to come off again, or later messages would find
  // less room.
  held_ -= cost;
  return false;
}

std::size_t backlogCost(const net::Message& message) {
  constexpr std::size_t kEvent = 64;
  // The fixed part makes a message without any payload count too, so a flood of empty ones still
  // fills the backlog.
  return kEvent + std::visit(
                      [](const auto& m) -> std::size_t {
                        using M = std::decay_t<decltype(m)>;
                        if constexpr (std::is_same_v<M, net::Manifest>) {
                          return m.manifest.size() + m.signature.size();
                        } else if constexpr (std::is_same_v<M, net::FileChunk>) {
                          return m.data.size();
                        } else if constexpr (std::is_same_v<M, net::PlugData>) {
                          return m.message.size();
                        } else if constexpr (std::is_same_v<M, net::DialogShow>) {
                          std::size_t n = m.title.size() + m.dialogTemplate.size();
                          for (const auto& t : m.texts) n += sizeof t + t.text.size();
                          return n;
                        } else if constexpr (std::is_same_v<M, net::GameStart>) {
                          return m.title.size() + m.clientModule.size();
                        } else if constexpr (requires { m.text; }) {
                          return m.text.size();
                        } else {
                          return 0;
                        }
                      },
                      message);
}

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
  // The texts come with the show message, not the template, so a small template does not limit
  // their number.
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
