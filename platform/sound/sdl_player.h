#pragma once

#include <cstdint>

#include "platform/sound/player.h"

namespace dm::snd {

// Plays through the default SDL audio device. Without a device it stays silent:
// every sound is then skipped, without an error and without waiting.
class SdlPlayer final : public Player {
 public:
  SdlPlayer();
  ~SdlPlayer() override;
  void play(std::string_view name, std::span<const std::uint8_t> file, const WaveInfo& info, Wait wait) override;
  void skip(std::string_view name, Wait wait) override;
  void stop() override;

 private:
  std::uint32_t device_ = 0;
  int rate_ = 0;
  std::uint16_t format_ = 0;
  std::uint8_t channels_ = 0;
};

}  // namespace dm::snd
