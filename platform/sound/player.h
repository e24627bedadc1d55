#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/sound/sound.h"
#include "platform/sound/wave_header.h"

namespace dm::snd {

// One way of making sounds heard (or of noting them). The service has found and
// checked the wave file before it calls play(); `file` is the whole file.
class Player {
 public:
  virtual ~Player() = default;
  // Cuts off what is playing, then plays `file`; with Wait::Yes returns at its end.
  virtual void play(std::string_view name, std::span<const std::uint8_t> file, const WaveInfo& info, Wait wait) = 0;
  // play() was asked for a sound that cannot be played; it is skipped in silence.
  virtual void skip(std::string_view name, Wait wait) = 0;
  virtual void stop() = 0;
};

}  // namespace dm::snd
