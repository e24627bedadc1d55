// What a host may make the terminal spend: the largest frame it reads, and the
// size, font and control count of a dialog the host shows. A host that goes past
// one of them ends the session with one line naming the setting.
#ifndef DM_TERMINAL_HOST_BOUNDS_H
#define DM_TERMINAL_HOST_BOUNDS_H

#include <optional>
#include <string>

#include "net/messages.h"
#include "platform/res/dialog_template.h"

namespace dm::term {

struct HostBounds {
  int maxFrameKiB = 256;       // max-host-frame: the largest frame body read from a host
  int maxDialogUnits = 800;    // max-dialog-units: width and height of a dialog, its controls' reach
  int maxDialogFont = 72;      // max-dialog-font: point size of a dialog's font
  int maxDialogControls = 64;  // max-dialog-controls: controls of one dialog, texts it sets
  int maxDialogs = 4;          // max-dialogs: host dialogs open at once

  std::size_t maxFrameBytes() const { return static_cast<std::size_t>(maxFrameKiB) * 1024; }
};

// Nothing when the dialog stays inside `bounds`; else the one line that says
// which bound it passed.
std::optional<std::string> dialogProblem(const net::DialogShow& show, const res::DialogTemplate& dialog,
                                         const HostBounds& bounds);

}  // namespace dm::term

#endif
