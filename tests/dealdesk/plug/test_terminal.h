// A terminal runtime for tests: defines the four Term* services of exlib.h in the
// test program (exported from it, so dealdesk.dll resolves them at dlopen) and
// records what the module does with them.
#ifndef DM_TESTS_DEALDESK_PLUG_TEST_TERMINAL_H
#define DM_TESTS_DEALDESK_PLUG_TEST_TERMINAL_H

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace dm::test {

// One TermSendData call, its bytes copied as the terminal must.
struct SentMessage {
  uint32_t inst = 0;
  std::vector<uint8_t> bytes;

  std::optional<uint16_t> code() const;
  std::optional<uint16_t> score() const;  // bytes 3-4 of a long message
};

class TestTerminal {
 public:
  // The terminal the services talk to; starts empty.
  static TestTerminal& instance();

  // Forgets all instance data, owner windows, sent messages and the send hook.
  void reset();

  // What TermGetWindow answers for `inst` (0 unless set).
  void setOwnerWindow(uint32_t inst, uintptr_t window) { owners_[inst] = window; }
  // Stands in for a terminal that lost or never had the instance's data.
  void setInstanceData(uint32_t inst, void* data) { data_[inst] = data; }

  void* instanceData(uint32_t inst) const;
  const std::vector<SentMessage>& sent() const { return sent_; }
  // The codes of every message sent so far, in order.
  std::vector<uint16_t> sentCodes() const;
  void clearSent() { sent_.clear(); }
  int getWindowCalls() const { return getWindowCalls_; }

  // Runs inside TermSendData after the bytes are recorded, as a terminal that
  // delivers at once would call back into the module.
  void setSendHook(std::function<void(uint32_t inst)> hook) { sendHook_ = std::move(hook); }

  // The services' bodies.
  uintptr_t getWindow(uint32_t inst);
  void send(uint32_t inst, const void* bytes, uint16_t length);

 private:
  std::map<uint32_t, uintptr_t> owners_;
  std::map<uint32_t, void*> data_;
  std::vector<SentMessage> sent_;
  std::function<void(uint32_t)> sendHook_;
  int getWindowCalls_ = 0;
};

}  // namespace dm::test

#endif
