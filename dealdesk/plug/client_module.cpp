/*
 * Connects the terminal's instances to one shared game window and exchanges short coded messages
 * with the host. init binds an instance and requests the opening message; process then turns the
 * window's connection state into at most one send per call, while command applies the host's
 * replies. The game's buttons only write that state, so nothing goes out until the next process
 * call. destroy removes the window for all bound instances together.
 */
#include "dealdesk/plug/client_module.h"

#include <algorithm>

#include "dealdesk/game/connection_state.h"
#include "dealdesk/game/hand_controller.h"
#include "runtime_api/exlib.h"
#include "runtime_api/plugin_abi.h"

namespace dm {

namespace {

// Writes the low byte first whatever the machine's own order: 1000 (0x03E8) becomes E8, 03.
void putU16(TPlugMessage& message, uint16_t offset, uint16_t value) {
  message.bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  message.bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Negative credits become 0, so -5 does not turn into 65531.
uint16_t saturatedScore(int32_t credits) { return static_cast<uint16_t>(std::clamp<int32_t>(credits, 0, 0xFFFF)); }

ClientModule::ClientModule(GameWindowFactory factory) : factory_(std::move(factory)) {}

uint16_t ClientModule::init(uint32_t inst) {
  if (!window_) {
    // The window is made before the instance is recorded, so a factory that throws leaves nothing
    // bound.
    window_ = factory_(TermGetWindow(inst));
  }
  boundInstances_.insert(inst);
  TermSetInstanceData(inst, window_->address());
  window_->setConnectionState(csOpenPending);
  return DM_PLUG_HANDLED;
}

uint16_t ClientModule::process(uint32_t inst) {
  GameWindowPort* window = boundWindow(inst);
  if (!window) {
    return DM_PLUG_HANDLED;
  }
  window->outMessage().bytes[0] = kPlugMarker;
  switch (window->connectionState()) {
    case csOpenAcked: window->setConnectionState(csIdle); return DM_PLUG_HANDLED;
    case csOpenPending: send(inst, *window, smOpen, kPlugHeaderLength); return DM_PLUG_CONTINUE;
    case csClosePending: send(inst, *window, smClose, kPlugHeaderLength); return DM_PLUG_CONTINUE;
    case csIdle: return DM_PLUG_CONTINUE;
    case csScorePending:
      // Set before the send: if the terminal calls process again from inside it, the default case
      // answers and the score is not sent twice.
      window->setConnectionState(csSending);
      putU16(window->outMessage(), kPlugScoreOffset, saturatedScore(ExitScore));
      send(inst, *window, smScore, kPlugClientLongLength);
      return DM_PLUG_CONTINUE;
    case csTopTenPending:
      window->setConnectionState(csSending);
      window->outMessage().bytes[kPlugFlagOffset] = 0;
      send(inst, *window, smTopTen, kPlugClientLongLength);
      return DM_PLUG_CONTINUE;
    default:  // csSending while a long message is out, or a state no one set
      return DM_PLUG_HANDLED;
  }
}

uint16_t ClientModule::command(uint32_t inst, const void* message, uint16_t length) {
  GameWindowPort* window = boundWindow(inst);
  std::optional<uint16_t> code = PlugMessageReader(message, length).code();
  if (!window || !code) {
    return DM_PLUG_HANDLED;
  }
  switch (*code) {
    case smOpenAck: window->setConnectionState(csOpenAcked); return DM_PLUG_HANDLED;
    // Only reports the end; the window stays until destroy is called.
    case smCloseAck: return DM_PLUG_END;
    case smReannounce:
      window->outMessage().bytes[0] = kPlugMarker;
      send(inst, *window, smOpen, kPlugHeaderLength);
      return DM_PLUG_CONTINUE;
    default: return DM_PLUG_HANDLED;
  }
}

void ClientModule::destroy(uint32_t inst) {
  if (!boundWindow(inst)) {
    return;
  }
  window_->close();
  // Every instance bound to this window loses it with the window.
  window_.reset();
  ++windowsDestroyed_;
  // A later window may get the same address, so an old instance left in the set could pass the
  // test in boundWindow.
  boundInstances_.clear();
}

GameWindowPort* ClientModule::boundWindow(uint32_t inst) const {
  if (!window_ || !boundInstances_.contains(inst) || TermGetInstanceData(inst) != window_->address()) {
    return nullptr;
  }
  return window_.get();
}

void ClientModule::send(uint32_t inst, GameWindowPort& window, uint16_t code, uint16_t length) {
  TPlugMessage& out = window.outMessage();
  putU16(out, kPlugCodeOffset, code);
  // A count is compared, not the window's address, because a new window could reuse that address.
  // If the count moved during the send, `window` refers to a destroyed object and must not be
  // touched.
  const uint64_t destroyedBefore = windowsDestroyed_;
  TermSendData(inst, out.data(), length);
  // A terminal that delivers at once may have ended the game inside the send
  // (and even started the next): that window is gone, this state with it.
  if (windowsDestroyed_ == destroyedBefore) {
    window.setConnectionState(csIdle);
  }
}

}  // namespace dm
