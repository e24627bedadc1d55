/*
 * Backs the four C-linkage terminal services with one process-wide TestTerminal, so a test and the
 * module it loads share the same state. The Term* functions hold no state of their own and forward
 * to that instance. A send is stored first and then reported to the hook, so a hook that looks at
 * sent() finds the new message there.
 */
#include "tests/dealdesk/plug/test_terminal.h"

#include "common/plug_message.h"
#include "runtime_api/exlib.h"

namespace dm::test {

std::optional<uint16_t> SentMessage::code() const {
  return PlugMessageReader(bytes.data(), static_cast<uint16_t>(bytes.size())).code();
}

std::optional<uint16_t> SentMessage::score() const {
  return PlugMessageReader(bytes.data(), static_cast<uint16_t>(bytes.size())).score();
}

TestTerminal& TestTerminal::instance() {
  static TestTerminal terminal;
  return terminal;
}

void TestTerminal::reset() {
  owners_.clear();
  data_.clear();
  sent_.clear();
  sendHook_ = nullptr;
  getWindowCalls_ = 0;
}

void* TestTerminal::instanceData(uint32_t inst) const {
  auto it = data_.find(inst);
  return it == data_.end() ? nullptr : it->second;
}

std::vector<uint16_t> TestTerminal::sentCodes() const {
  std::vector<uint16_t> codes;
  for (const SentMessage& message : sent_) {
    // A message without a readable code still yields an entry, 0xFFFF, so positions in the result
    // match positions in sent().
    codes.push_back(message.code().value_or(0xFFFF));
  }
  return codes;
}

uintptr_t TestTerminal::getWindow(uint32_t inst) {
  ++getWindowCalls_;
  // find() leaves the map alone, where operator[] would add an entry for an unknown instance.
  auto it = owners_.find(inst);
  return it == owners_.end() ? 0 : it->second;
}

void TestTerminal::send(uint32_t inst, const void* bytes, uint16_t length) {
  const auto* begin = static_cast<const uint8_t*>(bytes);
  sent_.push_back({inst, std::vector<uint8_t>(begin, begin + length)});
  // The record is complete by now, so a hook that causes another send gets its message appended
  // after this one.
  if (sendHook_) {
    sendHook_(inst);
  }
}

}  // namespace dm::test

extern "C" {

uintptr_t TermGetWindow(uint32_t inst) { return dm::test::TestTerminal::instance().getWindow(inst); }

void TermSetInstanceData(uint32_t inst, void* data) { dm::test::TestTerminal::instance().setInstanceData(inst, data); }

void* TermGetInstanceData(uint32_t inst) { return dm::test::TestTerminal::instance().instanceData(inst); }

void TermSendData(uint32_t inst, const void* bytes, uint16_t length) {
  dm::test::TestTerminal::instance().send(inst, bytes, length);
}

}  // extern "C"
