// The terminal runtime services that dealdesk.dll imports (runtime_api/exlib.h),
// defined here and exported from the drawmaster executable. They forward to the
// one TermServices object of the process.
//
// [ui-thread] Everything here runs on the UI thread, inside an entry point of
// the client module.
#ifndef DM_TERMINAL_TERM_SERVICES_H
#define DM_TERMINAL_TERM_SERVICES_H

#include <cstdint>
#include <functional>
#include <map>

#include "net/messages.h"

namespace dm::term {

class TermServices {
 public:
  static TermServices& instance();

  // The terminal's window for every instance (a dm::ui::Form* as an integer).
  void setWindow(std::uintptr_t window) { window_ = window; }
  // Where TermSendData's bytes go: a copy is handed over during the call.
  void setSender(std::function<void(std::uint32_t inst, net::Bytes bytes)> sender) { sender_ = std::move(sender); }
  // Forgets the instance's data once the instance has ended.
  void forget(std::uint32_t inst) { data_.erase(inst); }

  std::uintptr_t window() const { return window_; }
  void setInstanceData(std::uint32_t inst, void* data) { data_[inst] = data; }
  void* instanceData(std::uint32_t inst) const;
  void send(std::uint32_t inst, const void* bytes, std::uint16_t length);

 private:
  std::uintptr_t window_ = 0;
  std::map<std::uint32_t, void*> data_;
  std::function<void(std::uint32_t, net::Bytes)> sender_;
};

}  // namespace dm::term

#endif
