#pragma once

#include <vector>

#include "platform/sound/player.h"

namespace dm::snd {

// Plays nothing; writes down each request and, for a waited sound, blocks for its
// length on the UI clock (a virtual clock just moves on).
class RecordingPlayer final : public Player {
public:
  void play(std::string_view name, const std::filesystem::path& file, const WaveInfo& info,
            Wait wait) override;
  void skip(std::string_view name, Wait wait) override;
  void stop() override;

  const std::vector<PlayRecord>& records() const { return records_; }
  void clear() { records_.clear(); }

private:
  void cutOffPlaying();
  std::vector<PlayRecord> records_;
};

}  // namespace dm::snd
