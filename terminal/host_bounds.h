// What a host may make the terminal spend: the largest frame it reads, what
// may wait for the UI thread, and the size, font and control count of a dialog
// the host shows. A host that goes past
// one of them ends the session with one line naming the setting.
#ifndef DM_TERMINAL_HOST_BOUNDS_H
#define DM_TERMINAL_HOST_BOUNDS_H

#include <atomic>
#include <optional>
#include <string>

#include "net/messages.h"
#include "platform/res/dialog_template.h"

namespace dm::term {

struct HostBounds {
  int maxFrameKiB = 256;       // max-host-frame: the largest frame body read from a host
  int maxBacklogKiB = 32768;   // max-host-backlog: received, not yet taken by the UI thread
  int maxDialogUnits = 800;    // max-dialog-units: width and height of a dialog, its controls' reach
  int maxDialogFont = 72;      // max-dialog-font: point size of a dialog's font
  int maxDialogControls = 64;  // max-dialog-controls: controls of one dialog, texts it sets
  int maxDialogs = 4;          // max-dialogs: host dialogs open at once

  std::size_t maxFrameBytes() const { return static_cast<std::size_t>(maxFrameKiB) * 1024; }
  std::size_t maxBacklogBytes() const { return static_cast<std::size_t>(maxBacklogKiB) * 1024; }
};

// What the network thread has handed to the UI thread and the UI has not taken
// yet: a host that sends faster than the game takes in (a waited sound or a
// modal box holds the UI thread) cannot make it grow without end. [any thread]
class HostBacklog {
 public:
  explicit HostBacklog(std::size_t limit) : limit_(limit) {}
  // False, adding nothing, when `cost` more would pass the limit.
  bool add(std::size_t cost);
  void taken(std::size_t cost) { held_ -= cost; }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> held_{0};
};

// The memory a received event holds, near enough: its texts and blobs.
std::size_t backlogCost(const net::Message& message);

// Nothing when the dialog stays inside `bounds`; else the one line that says
// which bound it passed.
std::optional<std::string> dialogProblem(const net::DialogShow& show, const res::DialogTemplate& dialog,
                                         const HostBounds& bounds);

}  // namespace dm::term

#endif
