#include "platform/sound/sdl_player.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dm::snd {
namespace {

// libasound reports every step of a failed device search on stderr; SDL loads
// the same library, so this handler silences it for SDL's ALSA backend too.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void reportSilence() { std::fputs("no sound device: playing silently\n", stderr); }

// How much longer than its own length a waited sound may hold the UI thread
// (DM_SOUND_WAIT_MARGIN_MS): a device that stalls must not freeze the window.
Uint32 waitMarginMs() {
  constexpr Uint32 kDefault = 250;
  const char* env = std::getenv("DM_SOUND_WAIT_MARGIN_MS");
  if (!env || !*env) return kDefault;
  char* end = nullptr;
  const long v = std::strtol(env, &end, 10);
  return *end || v < 0 || v > 60000 ? kDefault : static_cast<Uint32>(v);
}

}  // namespace

SdlPlayer::SdlPlayer() {
  snd_lib_error_set_handler(quietAlsa);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reportSilence();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    reportSilence();
    return;
  }
  rate_ = have.freq;
  format_ = have.format;
  channels_ = have.channels;
  SDL_PauseAudioDevice(device_, 0);
}

SdlPlayer::~SdlPlayer() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlPlayer::play(std::string_view name, std::span<const std::uint8_t> file, const WaveInfo& info, Wait wait) {
  stop();
  if (device_ == 0) return;
  SDL_AudioSpec loaded{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* wave = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!wave || !SDL_LoadWAV_RW(wave, 1, &loaded, &samples, &length)) return;
  SDL_AudioCVT cvt{};
  if (SDL_BuildAudioCVT(&cvt, loaded.format, loaded.channels, loaded.freq, format_, channels_, rate_) < 0) {
    SDL_FreeWAV(samples);
    return;
  }
  std::vector<Uint8> buffer(std::size_t(length) * std::max(cvt.len_mult, 1));
  std::copy(samples, samples + length, buffer.begin());
  SDL_FreeWAV(samples);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return;
  const Uint32 bytes = cvt.needed ? static_cast<Uint32>(cvt.len_cvt) : length;
  if (SDL_QueueAudio(device_, buffer.data(), bytes) != 0 || wait == Wait::No) return;
  // Blocking the UI thread is what a waited sound means: the caller shows one card per sound.
  const Uint32 limit = static_cast<Uint32>(info.lengthMs()) + waitMarginMs();
  const Uint64 start = SDL_GetTicks64();
  while (SDL_GetQueuedAudioSize(device_) > 0) {
    if (SDL_GetTicks64() - start >= limit) {
      std::fprintf(
          stderr,
          "dm::snd: %.*s still playing after %u ms (its length and DM_SOUND_WAIT_MARGIN_MS): not waiting longer\n",
          static_cast<int>(name.size()), name.data(), static_cast<unsigned>(limit));
      return;
    }
    SDL_Delay(5);
  }
}

void SdlPlayer::skip(std::string_view, Wait) { stop(); }

void SdlPlayer::stop() {
  if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

}  // namespace dm::snd
