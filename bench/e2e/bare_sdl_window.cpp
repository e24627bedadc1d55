// The yardstick of bench_e2e: the least SDL needs to put one frame of a window
// on an X screen, shown the way the platform layer shows its windows (the same
// hints, the pixels written into the window surface the terminal window's size).
// Says when the frame is there in the line the platform layer writes for
// DM_REPORT_FIRST_FRAME, then ends; with --stay SECONDS it says "shown" on
// stdout and stays that long, sleeping in SDL's event wait (bench_ui's idle
// yardstick).
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Answers the window system (a lost picture is shown again) until `ms` have passed.
void stay(SDL_Window* window, Uint32 ms) {
  const Uint32 end = SDL_GetTicks() + ms;
  for (Uint32 now = SDL_GetTicks(); now < end; now = SDL_GetTicks()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(end - now)) && e.type == SDL_WINDOWEVENT &&
        e.window.event == SDL_WINDOWEVENT_EXPOSED)
      SDL_UpdateWindowSurface(window);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int staySeconds = argc == 3 && std::strcmp(argv[1], "--stay") == 0 ? std::atoi(argv[2]) : 0;
  constexpr int kWidth = 460, kHeight = 246;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl_window: no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare SDL window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                        kHeight, SDL_WINDOW_SHOWN);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    std::fprintf(stderr, "bare_sdl_window: cannot show a window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x1e, 0x6b, 0x3c));
  SDL_UpdateWindowSurface(window);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "dm::ui: first frame of \"bare SDL window\" (%dx%d) at %lld us\n", kWidth, kHeight,
               static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
  if (staySeconds > 0) {
    std::printf("shown\n");
    std::fflush(stdout);
    stay(window, static_cast<Uint32>(staySeconds) * 1000);
  }
  SDL_Quit();
  return 0;
}
