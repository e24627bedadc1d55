#include "platform/ui/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/ui/sdl/sdl.h"

namespace dm::ui::sdl {

void pushLeftClick(const Form& form, Point at) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = windowId(form);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
  }
}

}  // namespace dm::ui::sdl
