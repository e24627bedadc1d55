/*
 * Feeds made-up mouse and keyboard events into SDL's queue, addressed by a form's window id, so
 * they take the backend's own path through poll and translate. Nothing reaches the form until the
 * queue is next polled.
 */
#include "platform/ui/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/ui/application.h"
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
    // The backend divides window pixels by the scale, so x = 10 at scale 2 is queued as 20 and
    // arrives as 10 again.
    event.button.x = at.x * app().scale();
    event.button.y = at.y * app().scale();
    SDL_PushEvent(&event);
  }
}

namespace {

void pushKeyDown(const Form& form, SDL_Keycode sym) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = windowId(form);
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  SDL_PushEvent(&event);
}

}  // namespace

void pushText(const Form& form, const std::string& text) {
  for (char c : text) {
    // For a letter the backend enqueues nothing from this key event but clears its repeat flag;
    // the text event below then delivers the character.
    pushKeyDown(form, static_cast<unsigned char>(c));
    if (c == ' ') continue;  // Space is a key of its own, and types nothing more
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId(form);
    event.text.text[0] = c;
    SDL_PushEvent(&event);
  }
}

void pushKey(const Form& form, Key key) {
  // A key other than the four named here goes out as Backspace.
  const SDL_Keycode sym = key == Key::Enter    ? SDLK_RETURN
                          : key == Key::Tab    ? SDLK_TAB
                          : key == Key::Escape ? SDLK_ESCAPE
                          : key == Key::Space  ? SDLK_SPACE
                                               : SDLK_BACKSPACE;
  pushKeyDown(form, sym);
}

}  // namespace dm::ui::sdl
