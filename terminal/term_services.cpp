#include "terminal/term_services.h"

#include "runtime_api/exlib.h"

namespace dm::term {

TermServices& TermServices::instance() {
  static TermServices services;
  return services;
}

void* TermServices::instanceData(std::uint32_t inst) const {
  auto it = data_.find(inst);
  return it == data_.end() ? nullptr : it->second;
}

void TermServices::send(std::uint32_t inst, const void* bytes, std::uint16_t length) {
  if (!sender_ || (!bytes && length)) return;
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  sender_(inst, net::Bytes(b, b + length));
}

}  // namespace dm::term

using dm::term::TermServices;

// No exception may leave these: the module calls them through the C ABI.
extern "C" {

uintptr_t TermGetWindow(uint32_t inst) {
  (void)inst;
  return TermServices::instance().window();
}

void TermSetInstanceData(uint32_t inst, void* data) {
  try {
    TermServices::instance().setInstanceData(inst, data);
  } catch (...) {
    // Out of memory: the instance stays unbound, which the module survives.
  }
}

void* TermGetInstanceData(uint32_t inst) { return TermServices::instance().instanceData(inst); }

void TermSendData(uint32_t inst, const void* bytes, uint16_t length) {
  try {
    TermServices::instance().send(inst, bytes, length);
  } catch (...) {
    // A message the terminal cannot deliver is lost; the module has moved on.
  }
}

}  // extern "C"
