#include "platform/sound/recording_player.h"

#include "platform/clock/clock.h"

namespace dm::snd {

void RecordingPlayer::play(std::string_view name, std::span<const std::uint8_t>, const WaveInfo& info, Wait wait) {
  cutOffPlaying();
  auto& clock = clk::processClock();
  PlayRecord r;
  r.name = std::string(name);
  r.wait = wait;
  r.found = true;
  r.lengthMs = info.lengthMs();
  r.startMs = clock.now();
  r.endMs = r.startMs + r.lengthMs;
  add(r);
  if (wait == Wait::Yes) clock.block(r.lengthMs);
}

void RecordingPlayer::skip(std::string_view name, Wait wait) {
  // A request for a missing file still silences what was playing, as a real device would.
  cutOffPlaying();
  PlayRecord r;
  r.name = std::string(name);
  r.wait = wait;
  r.startMs = r.endMs = clk::processClock().now();
  add(r);
}

void RecordingPlayer::add(PlayRecord record) {
  if (records_.size() == kKept) records_.pop_front();
  records_.push_back(std::move(record));
}

void RecordingPlayer::stop() { cutOffPlaying(); }

// Only the newest sound can still be playing: each play cuts off the one before.
void RecordingPlayer::cutOffPlaying() {
  if (records_.empty()) return;
  PlayRecord& r = records_.back();
  const auto now = clk::processClock().now();
  if (r.found && !r.cutOff && r.endMs > now) {
    r.endMs = now;
    r.cutOff = true;
  }
}

}  // namespace dm::snd
