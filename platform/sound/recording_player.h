#pragma once

#include <deque>

#include "platform/sound/player.h"

namespace dm::snd {

// Plays nothing; writes down each request and, for a waited sound, blocks for its
// length on the UI clock (a virtual clock just moves on).
class RecordingPlayer final : public Player {
 public:
  void play(std::string_view name, std::span<const std::uint8_t> file, const WaveInfo& info, Wait wait) override;
  void skip(std::string_view name, Wait wait) override;
  void stop() override;

  // The newest records, at most kKept of them: a headless program may run for long.
  static constexpr std::size_t kKept = 4096;
  const std::deque<PlayRecord>& records() const { return records_; }
  void clear() { records_.clear(); }

 private:
  void add(PlayRecord record);
  void cutOffPlaying();
  std::deque<PlayRecord> records_;
};

}  // namespace dm::snd
