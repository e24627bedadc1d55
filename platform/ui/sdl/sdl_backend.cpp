#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <time.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/ui/backend.h"
#include "platform/ui/form.h"
#include "platform/ui/sdl/sdl.h"

namespace dm::ui {
namespace {

// DM_REPORT_FIRST_FRAME=1: each window says on stderr when its first frame is
// on the screen (CLOCK_MONOTONIC), so a benchmark outside can time the start.
bool reportFirstFrames() {
  static const bool on = [] {
    const char* v = std::getenv("DM_REPORT_FIRST_FRAME");
    return v && std::string_view(v) == "1";
  }();
  return on;
}

void reportFirstFrame(SDL_Window* window, int width, int height) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long us = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  std::fprintf(stderr, "dm::ui: first frame of \"%s\" (%dx%d) at %lld us\n", SDL_GetWindowTitle(window), width, height,
               us);
}

class SdlWindow final : public NativeWindow {
 public:
  SdlWindow(Form& form, std::unordered_map<Uint32, WindowHandle>& ids, int scale)
      : ids_(ids), scale_(scale), madeAt_(form.boundsRect()) {
    window_ = SDL_CreateWindow(form.caption().c_str(), madeAt_->left * scale_, madeAt_->top * scale_,
                               std::max(madeAt_->width(), 1) * scale_, std::max(madeAt_->height(), 1) * scale_,
                               SDL_WINDOW_HIDDEN);
    if (!window_) return;
    id_ = SDL_GetWindowID(window_);
    ids_[id_] = form.handle();
  }
  ~SdlWindow() override {
    ids_.erase(id_);
    if (window_) SDL_DestroyWindow(window_);
  }

  void setTitle(const std::string& title) override {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
  }
  void setIcon(const gfx::Picture& icon) override {
    if (!window_ || icon.empty()) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<gfx::Pixel*>(icon.data()), icon.width(),
                                                        icon.height(), 32, icon.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }
  // SDL's X11 move and resize each wait on the server: a window just made
  // where it should be is left alone.
  void setGeometry(const Rect& screen) override {
    const bool asMade = madeAt_ == screen;
    madeAt_.reset();
    if (!window_ || asMade) return;
    SDL_SetWindowPosition(window_, screen.left * scale_, screen.top * scale_);
    SDL_SetWindowSize(window_, std::max(screen.width(), 1) * scale_, std::max(screen.height(), 1) * scale_);
  }
  void setFrame(BorderStyle style, BorderIcons icons) override {
    if (!window_) return;
    SDL_SetWindowResizable(window_, style == BorderStyle::bsSizeable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowBordered(window_, style != BorderStyle::bsNone ? SDL_TRUE : SDL_FALSE);
    // After SDL's own border hint, which it would otherwise replace.
    setMotifHints(style, icons);
  }
  // SDL waits for the window to be mapped before it returns.
  void show() override {
    if (!window_) return;
    SDL_ShowWindow(window_);
    shown_ = true;
  }
  void hide() override {
    if (window_) SDL_HideWindow(window_);
    shown_ = false;
  }
  void raise() override {
    if (window_) SDL_RaiseWindow(window_);
  }
  void setModalFor(NativeWindow* owner) override {
    auto* o = dynamic_cast<SdlWindow*>(owner);
    if (window_ && o && o->window_) SDL_SetWindowModalFor(window_, o->window_);
  }
  // The window surface is the frame X shows; at one window pixel per screen
  // pixel in our own pixel layout the form paints straight into it.
  gfx::Canvas* frame() override {
    SDL_Surface* s = scale_ == 1 ? windowSurface() : nullptr;
    if (!s || s->format->BytesPerPixel != 4 || s->format->Rmask != 0xFF0000u || s->format->Gmask != 0xFF00u ||
        s->format->Bmask != 0xFFu || s->pitch % 4 != 0) {
      frame_.reset();
      return nullptr;
    }
    auto* pixels = static_cast<gfx::Pixel*>(s->pixels);
    if (!frame_ || frame_->pixels() != pixels || frame_->width() != s->w || frame_->height() != s->h)
      frame_.emplace(pixels, s->w, s->h, s->pitch / 4);
    return &*frame_;
  }
  // Only the part that changed travels to the X server.
  void present(const gfx::Canvas& surface, const Rect& rect) override {
    SDL_Surface* s = windowSurface();
    if (!s) return;
    const Rect r =
        rect.intersected({0, 0, std::min(surface.width(), s->w / scale_), std::min(surface.height(), s->h / scale_)});
    if (r.empty()) return;
    SDL_Rect shown{r.left * scale_, r.top * scale_, r.width() * scale_, r.height() * scale_};
    if (!frame_ || &surface != &*frame_) copyToWindow(surface, r, s, shown);
    SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
    reportFirstFrameOnce();
  }
  // Shows the frame again (after the window system lost the window's contents).
  void flip() {
    if (!window_ || SDL_UpdateWindowSurface(window_) != 0) return;
    reportFirstFrameOnce();
  }

  SDL_Window* window() const { return window_; }
  Uint32 id() const { return id_; }

 private:
  // SDL offers no way to take single buttons off a title bar; X11 window
  // managers read them from the Motif hints.
  void setMotifHints(BorderStyle style, BorderIcons icons) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    enum : unsigned long { kFunctions = 1, kDecorations = 2 };
    enum : unsigned long { kFnResize = 2, kFnMove = 4, kFnMinimize = 8, kFnMaximize = 16, kFnClose = 32 };
    enum : unsigned long {
      kDecBorder = 2,
      kDecResize = 4,
      kDecTitle = 8,
      kDecMenu = 16,
      kDecMinimize = 32,
      kDecMaximize = 64
    };
    unsigned long fn = kFnMove, dec = style == BorderStyle::bsNone ? 0 : kDecBorder | kDecTitle;
    if (style == BorderStyle::bsSizeable) {
      fn |= kFnResize;
      dec |= kDecResize;
    }
    if (has(icons, BorderIcons::biSystemMenu)) {
      fn |= kFnClose;
      dec |= kDecMenu;
    }
    if (has(icons, BorderIcons::biMinimize)) {
      fn |= kFnMinimize;
      dec |= kDecMinimize;
    }
    if (has(icons, BorderIcons::biMaximize)) {
      fn |= kFnMaximize;
      dec |= kDecMaximize;
    }
    long hints[5] = {static_cast<long>(kFunctions | kDecorations), static_cast<long>(fn), static_cast<long>(dec), 0, 0};
    Display* display = info.info.x11.display;
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
  }

  // SDL makes a new surface after a resize; the one of before is gone then.
  SDL_Surface* windowSurface() const { return window_ ? SDL_GetWindowSurface(window_) : nullptr; }

  // The part `r` of a back buffer onto the window surface at `shown`, scaled
  // by whole pixels (nearest neighbour) and in the surface's pixel layout.
  static void copyToWindow(const gfx::Canvas& surface, const Rect& r, SDL_Surface* to, SDL_Rect& shown) {
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<gfx::Pixel*>(surface.pixels()), surface.width(), surface.height(),
                                           32, surface.stride() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!from) return;
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_Rect part{r.left, r.top, r.width(), r.height()};
    SDL_BlitScaled(from, &part, to, &shown);
    SDL_FreeSurface(from);
  }

  void reportFirstFrameOnce() {
    if (shown_ && !reported_ && reportFirstFrames()) {
      reported_ = true;
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      reportFirstFrame(window_, w / scale_, h / scale_);
    }
  }

  std::unordered_map<Uint32, WindowHandle>& ids_;
  SDL_Window* window_ = nullptr;
  std::optional<gfx::Canvas> frame_;  // a view over the window surface
  int scale_ = 1;
  std::optional<Rect> madeAt_;  // until the first setGeometry
  Uint32 id_ = 0;
  bool shown_ = false;
  bool reported_ = false;
};

Modifiers modifiers(Uint16 mod) {
  Modifiers m = Modifiers::none;
  if (mod & KMOD_SHIFT) m = m | Modifiers::shift;
  if (mod & KMOD_CTRL) m = m | Modifiers::ctrl;
  if (mod & KMOD_ALT) m = m | Modifiers::alt;
  return m;
}

Key keyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_F1: return Key::F1;
    default: return Key::Unknown;
  }
}

MouseButton buttonOf(Uint8 b) {
  if (b == SDL_BUTTON_RIGHT) return MouseButton::Right;
  if (b == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
  return MouseButton::Left;
}

// The X screen's density from its size in millimetres, which is where Xvfb -dpi
// and servers without RandR say it, over a connection of its own: xcb's
// handshake alone, a quarter of what Xlib's opening costs.
std::optional<double> xScreenDpi() {
  int number = 0;
  xcb_connection_t* x = xcb_connect(nullptr, &number);
  std::optional<double> dpi;
  if (!xcb_connection_has_error(x)) {
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (; screen.rem > 0 && number > 0; --number) xcb_screen_next(&screen);
    if (screen.rem > 0 && screen.data->width_in_millimeters > 0)
      dpi = screen.data->width_in_pixels * 25.4 / screen.data->width_in_millimeters;
  }
  xcb_disconnect(x);
  return dpi;
}

class SdlBackend final : public Backend {
 public:
  SdlBackend() { wakeEvent_ = SDL_RegisterEvents(1); }
  ~SdlBackend() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  Clock& clock() override { return clock_; }
  std::unique_ptr<NativeWindow> createWindow(Form& form) override {
    return std::make_unique<SdlWindow>(form, ids_, scale_);
  }
  int screenWidth() const override { return displayBounds().w / scale_; }
  int screenHeight() const override { return displayBounds().h / scale_; }
  void setScale(int scale) override { scale_ = scale; }
  int scale() const override { return scale_; }

  std::optional<double> displayDpi() const override {
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0 && dpi > 0) return dpi;
    // SDL knows the density only through RandR outputs.
    return xScreenDpi();
  }

  void poll() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
  }

  // SDL_WaitEventTimeout sleeps in the X connection: an idle window costs nothing.
  void wait(std::optional<Millis> deadline) override {
    SDL_Event e;
    int got;
    if (deadline) {
      const Millis left = std::clamp<Millis>(*deadline - clock_.now(), 0, INT_MAX);
      got = SDL_WaitEventTimeout(&e, static_cast<int>(left));
    } else {
      got = SDL_WaitEvent(&e);
    }
    if (got) translate(e);
    poll();
  }

  void wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

 private:
  SDL_Rect displayBounds() const {
    SDL_Rect r{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &r);
    return r;
  }

  WindowHandle handleOf(Uint32 id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? 0 : it->second;
  }

  void push(InputEvent::Type type, Uint32 windowId, InputEvent e) {
    e.type = type;
    e.window = handleOf(windowId);
    if (e.window) app().enqueueInput(e);
  }

  void translate(const SDL_Event& ev) {
    InputEvent e;
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        e.pos = {ev.button.x / scale_, ev.button.y / scale_};
        e.button = buttonOf(ev.button.button);
        e.mods = modifiers(static_cast<Uint16>(SDL_GetModState()));
        // SDL counts clicks on; every second one is a double click's second press.
        e.doubleClick = ev.type == SDL_MOUSEBUTTONDOWN && e.button == MouseButton::Left && ev.button.clicks >= 2 &&
                        ev.button.clicks % 2 == 0;
        push(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::press : InputEvent::Type::release, ev.button.windowID,
             e);
        break;
      case SDL_MOUSEMOTION:
        e.pos = {ev.motion.x / scale_, ev.motion.y / scale_};
        e.mods = modifiers(static_cast<Uint16>(SDL_GetModState()));
        push(InputEvent::Type::move, ev.motion.windowID, e);
        break;
      case SDL_KEYDOWN: {
        // The text a key types comes after its key event, with no repeat mark of its own.
        lastKeyRepeated_ = ev.key.repeat != 0;
        const Key k = keyOf(ev.key.keysym.sym);
        if (k == Key::Unknown) break;
        e.key = {k, modifiers(ev.key.keysym.mod), k == Key::Space ? U' ' : U'\0', lastKeyRepeated_};
        push(InputEvent::Type::key, ev.key.windowID, e);
        break;
      }
      case SDL_TEXTINPUT: {
        // Only single-byte text reaches the modules; Space came as a key already.
        const auto c = static_cast<unsigned char>(ev.text.text[0]);
        if (c == 0 || c == ' ' || c >= 0x80 || ev.text.text[1] != 0) break;
        e.key = {Key::Character, Modifiers::none, c, lastKeyRepeated_};
        push(InputEvent::Type::key, ev.text.windowID, e);
        break;
      }
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
          push(InputEvent::Type::close, ev.window.windowID, e);
        } else if (ev.window.event == SDL_WINDOWEVENT_MOVED) {
          if (Form* f = app().formFromHandle(handleOf(ev.window.windowID)))
            f->deliverMoved({ev.window.data1 / scale_, ev.window.data2 / scale_});
        } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (Form* f = app().formFromHandle(handleOf(ev.window.windowID)))
            if (auto* w = dynamic_cast<SdlWindow*>(f->nativeWindow())) w->flip();
        }
        break;
      default: break;
    }
  }

  clk::RealClock clock_;
  int scale_ = 1;
  Uint32 wakeEvent_ = 0;
  bool lastKeyRepeated_ = false;
  std::unordered_map<Uint32, WindowHandle> ids_;
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window surface would otherwise go through OpenGL, which
  // on a machine without a GPU is a rasteriser with a thread per core: 20 times the
  // CPU per frame of the plain X11 framebuffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // Without a display SDL falls back to drivers that show nothing: a game no
  // one can see would wait for its clicks for ever.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver.empty() || driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlBackend>();
}

namespace sdl {

std::uint32_t windowId(const Form& form) {
  auto* w = dynamic_cast<const SdlWindow*>(form.nativeWindow());
  return w ? w->id() : 0;
}

std::uint64_t x11Window(const Form& form) {
  auto* w = dynamic_cast<const SdlWindow*>(form.nativeWindow());
  if (!w || !w->window()) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w->window(), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<std::uint64_t>(info.info.x11.window);
}

}  // namespace sdl
}  // namespace dm::ui
