/*
 * Looks up sounds by name and hands them to a single player, SDL or recording, which is made on
 * first need and kept with the wave files in one static Service. The backend choice is fixed by
 * whichever of selectBackend(), prepare() and player() comes first. The public calls that need the
 * player get it through player(), which first waits for a device search begun by prepare().
 */
#include "platform/sound/sound.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/sound/recording_player.h"
#include "platform/sound/sdl_player.h"

namespace dm::snd {
namespace {

struct Service {
  std::optional<BackendKind> chosen;
  std::unique_ptr<Player> player;
  // Borrowed from `player`, and null while that is not a RecordingPlayer; recorded() and
  // clearRecorded() test it.
  RecordingPlayer* recording = nullptr;
  struct Loaded {
    std::vector<std::uint8_t> bytes;
    std::optional<WaveInfo> info;
  };
  std::map<std::string, Loaded, std::less<>> sounds;
  // Last: joined before the player it makes goes.
  std::jthread opening;
};

Service& service() {
  static Service s;
  return s;
}

BackendKind defaultKind() {
  if (const char* env = std::getenv("DM_SOUND_BACKEND")) {
    const std::string_view v(env);
    if (v == "sdl") return BackendKind::Sdl;
    if (v == "recording") return BackendKind::Recording;
  }
  return clk::processDevices() == clk::Devices::Real ? BackendKind::Sdl : BackendKind::Recording;
}

Player& player() {
  auto& s = service();
  // The join also makes the thread's write to `player` visible here, so the test below cannot make
  // a second one.
  if (s.opening.joinable()) s.opening.join();
  if (!s.player) {
    if (!s.chosen) s.chosen = defaultKind();
    if (*s.chosen == BackendKind::Sdl) {
      s.player = std::make_unique<SdlPlayer>();
    } else {
      auto rec = std::make_unique<RecordingPlayer>();
      s.recording = rec.get();
      s.player = std::move(rec);
    }
  }
  return *s.player;
}

}  // namespace

bool selectBackend(BackendKind kind) {
  auto& s = service();
  if (!s.chosen) s.chosen = kind;
  return *s.chosen == kind;
}

void prepare() {
  auto& s = service();
  if (s.player || s.opening.joinable()) return;
  if (!s.chosen) s.chosen = defaultKind();
  if (*s.chosen == BackendKind::Sdl) s.opening = std::jthread([&s] { s.player = std::make_unique<SdlPlayer>(); });
}

BackendKind backendKind() {
  player();
  return *service().chosen;
}

void setSounds(SoundFiles sounds) {
  auto& loaded = service().sounds;
  loaded.clear();
  for (auto& [name, bytes] : sounds) {
    // Parsed before the bytes are moved away; WaveInfo holds numbers and an offset, no pointers,
    // so the move leaves it valid.
    auto info = parseWaveHeader(bytes);
    loaded.emplace(name, Service::Loaded{std::move(bytes), info});
  }
}

void play(std::string_view name, Wait wait) {
  auto& p = player();
  const auto& sounds = service().sounds;
  const auto it = sounds.find(name);
  if (it == sounds.end() || !it->second.info) {
    p.skip(name, wait);
    return;
  }
  p.play(name, it->second.bytes, *it->second.info, wait);
}

void stop() { player().stop(); }

std::vector<PlayRecord> recorded() {
  player();
  auto* rec = service().recording;
  if (!rec) return {};
  return {rec->records().begin(), rec->records().end()};
}

void clearRecorded() {
  player();
  if (auto* rec = service().recording) rec->clear();
}

}  // namespace dm::snd
