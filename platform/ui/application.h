#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/clock.h"
#include "platform/ui/events.h"

namespace dm::ui {

class Backend;
class Form;
class Timer;
class InputQueue;
struct InputEvent;

enum class BackendKind { Sdl, Headless };

// Chooses the backend for this process before the application is first used and
// returns whether that is the backend in force (false when another one was already
// chosen). Without a call, DM_UI_BACKEND=sdl|headless decides, else SDL when
// DISPLAY is set, else headless.
bool selectBackend(BackendKind kind);

// An opaque window identity that crosses C interfaces (a terminal's window given
// as the owner of a module's windows). 0 names no window.
using WindowHandle = std::uintptr_t;

// The process's one event loop, clock, timer queue and set of top-level windows.
// Everything but post() belongs to the UI thread, and the first use (which opens
// the display) must happen there too.
class Application {
 public:
  // Created on first use with the chosen backend; lives until the process ends.
  static Application& instance();

  BackendKind backendKind() const { return kind_; }
  Clock& clock();
  Millis now() { return clock().now(); }

  // Runs the loop until `done` returns true: posted work, input, due timers and paint
  // requests are dispatched, and when nothing is pending the loop sleeps until the
  // next timer is due or something arrives. `done` is checked after each dispatch
  // and before each wait, so a condition on time alone needs a timer to wake the loop.
  // On the headless virtual clock, time moves only through headless::advance().
  void pumpUntil(const std::function<bool()>& done);
  // Runs the loop for `ms` on the application clock, sleeping between events until
  // then even when no timer runs. On the headless virtual clock it moves the clock
  // as headless::advance() does.
  void pumpFor(Millis ms);
  // Dispatches what is pending now without waiting; returns whether anything was.
  bool processPending();
  // Paints the dirty parts of every visible form and presents them.
  void processPaints();
  // When the earliest running timer is due, if any timer runs.
  std::optional<Millis> nextDue() const;

  // Thread-safe: queues `fn` to run on the UI thread and wakes the loop.
  void post(std::function<void()> fn);

  // Runs `fn` once nothing it might destroy can still be in use below it: at once
  // when no modal loop runs and nothing is being dispatched; otherwise from the
  // loop, after the dispatch on the stack has returned and every modal loop has
  // ended, before the next event's hook. In the order given. UI thread only.
  void whenUnwound(std::function<void()> fn);
  // True when no modal loop runs and no event, timer or posted work is being
  // dispatched: what whenUnwound waits for.
  bool unwound() const { return dispatching_ == 0 && modal_.empty(); }

  // Called after each dispatched input or timer event (the terminal steps its
  // module there). Replaces the previous hook; an empty function removes it.
  void setAfterEventHook(std::function<void()> hook) { afterEvent_ = std::move(hook); }

  // Owner of the top-level windows created after this call that name no owner.
  void setOwnerWindow(WindowHandle owner) { owner_ = owner; }
  WindowHandle ownerWindow() const { return owner_; }
  // The form behind a handle, or nullptr when it is no longer there.
  Form* formFromHandle(WindowHandle handle) const;

  // The innermost form running a modal loop, or nullptr. While one runs, input to
  // every other window is refused.
  Form* modalForm() const { return modal_.empty() ? nullptr : modal_.back(); }

  // Size of the screen that windows are centred on, in window pixels.
  int screenWidth() const;
  int screenHeight() const;
  // Integer scale (1 to 4) of every window on the screen, chosen before the
  // first window is created; the headless backend stays at 1.
  void setScale(int scale);
  int scale() const;
  std::optional<double> displayDpi() const;

  // Internal: the backend and the form and timer registries.
  Backend& backend() { return *backend_; }
  void enqueueInput(const InputEvent& event);
  void addForm(Form& form);
  void removeForm(Form& form);
  void addTimer(Timer& timer);
  void removeTimer(Timer& timer);
  void pushModal(Form& form);
  void popModal(Form& form);
  const std::vector<Form*>& forms() const { return forms_; }

 private:
  Application(BackendKind kind, std::unique_ptr<Backend> backend);
  ~Application();
  void pump(const std::function<bool()>& done, std::optional<Millis> deadline);
  bool runPosted();
  bool dispatchInput();
  bool fireDueTimers();
  void afterEvent();
  void runUnwound();
  // Runs one handler of the loop, counted as a dispatch while it runs.
  template <class Fn>
  void dispatch(Fn&& fn);

  BackendKind kind_;
  std::unique_ptr<Backend> backend_;
  std::vector<Form*> forms_;
  std::vector<Form*> modal_;
  std::vector<Timer*> timers_;
  std::unique_ptr<InputQueue> input_;
  unsigned long long timerSequence_ = 0;
  std::function<void()> afterEvent_;
  WindowHandle owner_ = 0;

  int dispatching_ = 0;  // handlers of the loop on the stack
  std::vector<std::function<void()>> unwound_;

  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
};

// Shorthand for Application::instance().
inline Application& app() { return Application::instance(); }

// Destroys `object` through whenUnwound(): a window, or anything else a handler
// below may still be using.
template <class T>
void destroyWhenUnwound(std::unique_ptr<T> object) {
  app().whenUnwound([held = std::shared_ptr<T>(std::move(object))]() mutable { held.reset(); });
}

}  // namespace dm::ui
