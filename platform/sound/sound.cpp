#include "platform/sound/sound.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/sound/recording_player.h"
#include "platform/sound/sdl_player.h"
#include "platform/ui/application.h"

namespace dm::snd {
namespace {

struct Service {
  std::optional<BackendKind> chosen;
  std::unique_ptr<Player> player;
  RecordingPlayer* recording = nullptr;
  std::vector<std::filesystem::path> folders;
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
  return ui::app().backendKind() == ui::BackendKind::Sdl ? BackendKind::Sdl : BackendKind::Recording;
}

Player& player() {
  auto& s = service();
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

// Only a plain file name may come in: the names arrive from a downloaded module.
bool isBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

bool selectBackend(BackendKind kind) {
  auto& s = service();
  if (!s.chosen) s.chosen = kind;
  return *s.chosen == kind;
}

BackendKind backendKind() {
  player();
  return *service().chosen;
}

void setSearchPath(std::vector<std::filesystem::path> folders) { service().folders = std::move(folders); }

const std::vector<std::filesystem::path>& searchPath() { return service().folders; }

std::filesystem::path locate(std::string_view name) {
  if (!isBareName(name)) return {};
  for (const auto& folder : service().folders) {
    auto candidate = folder / std::string(name);
    if (isFile(candidate)) return candidate;
  }
  std::filesystem::path here(name);
  return isFile(here) ? here : std::filesystem::path{};
}

void play(std::string_view name, Wait wait) {
  auto& p = player();
  const auto file = locate(name);
  const auto info = file.empty() ? std::nullopt : readWaveHeader(file);
  if (!info) {
    p.skip(name, wait);
    return;
  }
  p.play(name, file, *info, wait);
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
