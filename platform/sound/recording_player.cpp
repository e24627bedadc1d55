#include "platform/sound/recording_player.h"

#include "platform/ui/application.h"

namespace dm::snd {

void RecordingPlayer::play(std::string_view name, const std::filesystem::path&, const WaveInfo& info,
                           Wait wait) {
  cutOffPlaying();
  auto& clock = ui::app().clock();
  PlayRecord r;
  r.name = std::string(name);
  r.wait = wait;
  r.found = true;
  r.lengthMs = info.lengthMs();
  r.startMs = clock.now();
  r.endMs = r.startMs + r.lengthMs;
  records_.push_back(r);
  if (wait == Wait::Yes) clock.block(r.lengthMs);
}

void RecordingPlayer::skip(std::string_view name, Wait wait) {
  // A request for a missing file still silences what was playing, as a real device would.
  cutOffPlaying();
  PlayRecord r;
  r.name = std::string(name);
  r.wait = wait;
  r.startMs = r.endMs = ui::app().clock().now();
  records_.push_back(r);
}

void RecordingPlayer::stop() { cutOffPlaying(); }

void RecordingPlayer::cutOffPlaying() {
  const auto now = ui::app().clock().now();
  for (auto& r : records_) {
    if (r.found && !r.cutOff && r.endMs > now) {
      r.endMs = now;
      r.cutOff = true;
    }
  }
}

}  // namespace dm::snd
