/*
 * Runs the UI event loop on top of one backend. pump() repeats processPending(), which runs posted
 * functions, one input event, the due timers and then painting, and it sleeps in the backend only
 * when nothing is left to do. Handlers run inside dispatch(), whose depth count, together with the
 * modal stack, tells runUnwound() when deferred functions may run. Forms and timers are plain
 * pointers, not owned here, so they must be removed before they go. Other threads reach only
 * posted_, under postedMutex_.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "platform/ui/backend.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace dm::ui {

class InputQueue {
 public:
  std::deque<InputEvent> events;
};

namespace {

std::optional<BackendKind>& chosenKind() {
  static std::optional<BackendKind> kind;
  return kind;
}

BackendKind kindFromEnvironment() {
  if (const char* env = std::getenv("DM_UI_BACKEND")) {
    const std::string_view v(env);
    if (v == "sdl") return BackendKind::Sdl;
    if (v == "headless") return BackendKind::Headless;
    std::fprintf(stderr, "dm::ui: DM_UI_BACKEND=%s is not sdl or headless; using the default\n", env);
  }
  const char* display = std::getenv("DISPLAY");
  return display && *display ? BackendKind::Sdl : BackendKind::Headless;
}

}  // namespace

// The first choice stays, except that instance() overwrites Sdl with Headless when the display
// cannot be opened; asking for Sdl after that returns false.
bool selectBackend(BackendKind kind) {
  auto& chosen = chosenKind();
  if (!chosen) chosen = kind;
  return *chosen == kind;
}

Application& Application::instance() {
  // Never destroyed: forms and timers of modules may outlive static destruction order.
  static Application* app = [] {
    auto& chosen = chosenKind();
    if (!chosen) chosen = kindFromEnvironment();
    std::unique_ptr<Backend> backend;
    if (*chosen == BackendKind::Sdl) {
      backend = makeSdlBackend();
      if (!backend) {
        std::fprintf(stderr, "dm::ui: cannot open the display; running without windows (headless)\n");
        chosen = BackendKind::Headless;
      }
    }
    if (!backend) backend = makeHeadlessBackend();
    return new Application(*chosen, std::move(backend));
  }();
  return *app;
}

Application::Application(BackendKind kind, std::unique_ptr<Backend> backend)
    : kind_(kind), backend_(std::move(backend)), input_(std::make_unique<InputQueue>()) {
  // The device kind set here also steers sound: without an explicit choice, Real leads to the SDL
  // player and Recorded to the recording one.
  clk::install(backend_->clock(), kind == BackendKind::Sdl ? clk::Devices::Real : clk::Devices::Recorded);
}

Application::~Application() = default;

Clock& Application::clock() { return backend_->clock(); }

int Application::screenWidth() const { return backend_->screenWidth(); }
int Application::screenHeight() const { return backend_->screenHeight(); }
void Application::setScale(int scale) { backend_->setScale(std::clamp(scale, 1, 4)); }
int Application::scale() const { return backend_->scale(); }
std::optional<double> Application::displayDpi() const { return backend_->displayDpi(); }

void Application::pumpUntil(const std::function<bool()>& done) { pump(done, std::nullopt); }

void Application::pumpFor(Millis ms) {
  const Millis end = clock().now() + std::max<Millis>(ms, 0);
  if (clock().isVirtual()) {
    // Nothing comes due by waiting: move the clock to each timer's due time in turn.
    while (true) {
      processPending();
      const auto due = nextDue();
      // A timer due exactly at `end` still fires. From 0 with `ms` 100 and a one-shot timer due at
      // 30, the clock moves to 30, the next pass fires it, then the clock goes to 100.
      if (!due || *due > end) break;
      clock().moveTo(*due);
    }
    clock().moveTo(end);
    processPending();
    return;
  }
  pump([&] { return clock().now() >= end; }, end);
}

// The deadline only shortens the sleep; `done` decides when to stop.
void Application::pump(const std::function<bool()>& done, std::optional<Millis> deadline) {
  while (!done()) {
    // After any work `done` is asked again before the loop polls or sleeps, since a handler may
    // have met the condition.
    if (processPending()) continue;
    backend_->poll();
    if (!input_->events.empty()) continue;
    {
      // Catches work posted after runPosted() took its batch; for work posted later still, the
      // loop relies on the wake() in post().
      std::lock_guard lock(postedMutex_);
      if (!posted_.empty()) continue;
    }
    auto due = nextDue();
    // With a timer due at 500 and a deadline of 200 the sleep ends at 200; with neither, only an
    // arrival ends it.
    if (deadline && (!due || *deadline < *due)) due = deadline;
    if (due && *due <= clock().now()) continue;
    backend_->wait(due);
  }
}

bool Application::processPending() {
  runUnwound();
  bool did = runPosted();
  // The call stands left of `||` on purpose: the other way round, posted work would short-circuit
  // it and input would be left out of this pass.
  did = dispatchInput() || did;
  did = fireDueTimers() || did;
  processPaints();
  return did;
}

void Application::processPaints() {
  // A paint handler never adds or removes forms, but copy anyway: paints are rare.
  const auto forms = forms_;
  for (Form* f : forms) f->paintDirty();
}

void Application::post(std::function<void()> fn) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(fn));
  }
  backend_->wake();
}

bool Application::runPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(postedMutex_);
    // The batch runs without the lock, so a function may call post() itself; what it posts waits
    // for a later runPosted(). A modal loop started by one function does not see the rest of this
    // batch, which resumes when that loop returns.
    batch.swap(posted_);
  }
  for (auto& fn : batch) {
    dispatch(fn);
    afterEvent();
  }
  return !batch.empty();
}

void Application::enqueueInput(const InputEvent& event) { input_->events.push_back(event); }

// One event per call, so that a modal loop ended by an event gets control back
// before the next event is looked at.
bool Application::dispatchInput() {
  if (input_->events.empty()) return false;
  const InputEvent e = input_->events.front();
  input_->events.pop_front();
  Form* form = formFromHandle(e.window);
  // An event for a window that has gone is dropped, but it still counts as work because the queue
  // got shorter.
  if (!form) return true;
  dispatch([&] {
    switch (e.type) {
      case InputEvent::Type::press: form->deliverMousePress(e.pos, e.button, e.mods, e.doubleClick); break;
      case InputEvent::Type::release: form->deliverMouseRelease(e.pos, e.button, e.mods); break;
      case InputEvent::Type::move: form->deliverMouseMove(e.pos, e.mods); break;
      case InputEvent::Type::key: form->deliverKey(e.key); break;
      case InputEvent::Type::close: form->deliverClose(); break;
    }
  });
  afterEvent();
  return true;
}

std::optional<Millis> Application::nextDue() const {
  std::optional<Millis> due;
  for (const Timer* t : timers_)
    if (t->running() && (!due || t->due() < *due)) due = t->due();
  return due;
}

// Each timer that is due fires once per call, earliest first; a handler that runs
// long does not make its own timer starve everything else.
bool Application::fireDueTimers() {
  // Read once, so a timer that a handler restarts for a later time is left for the next call,
  // however long the handlers take.
  const Millis now = clock().now();
  std::vector<Timer*> due;
  for (Timer* t : timers_)
    if (t->running() && t->due() <= now) due.push_back(t);
  if (due.empty()) return false;
  std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) {
    // On equal due times the timer registered first goes first: (due 50, sequence 3), (40, 7),
    // (50, 1) fire as 7, 1, 3.
    return a->due() != b->due() ? a->due() < b->due() : a->sequence_ < b->sequence_;
  });
  std::vector<unsigned long long> ids;
  for (Timer* t : due) ids.push_back(t->sequence_);
  for (std::size_t i = 0; i < due.size(); ++i) {
    // An earlier handler may have destroyed or changed this timer.
    auto alive = std::find(timers_.begin(), timers_.end(), due[i]);
    // The search compares addresses only, so a destroyed timer is never read. A new timer may sit
    // at the same address, which the remembered sequence number reveals.
    if (alive == timers_.end() || due[i]->sequence_ != ids[i]) continue;
    Timer& t = *due[i];
    if (!t.running() || t.due() > now) continue;
    dispatch([&] { t.fire(clock().now()); });
    afterEvent();
  }
  return true;
}

template <class Fn>
void Application::dispatch(Fn&& fn) {
  struct Depth {
    int& n;
    explicit Depth(int& count) : n(count) { ++n; }
    // Being a destructor, it also lowers the count when `fn` throws; a count left too high would
    // hold back deferred functions for good.
    ~Depth() { --n; }
  } depth(dispatching_);
  fn();
}

void Application::afterEvent() {
  runUnwound();
  if (afterEvent_) afterEvent_();
}

void Application::whenUnwound(std::function<void()> fn) {
  // Queued even when it could run at once, so that it cannot overtake functions already waiting.
  unwound_.push_back(std::move(fn));
  runUnwound();
}

// Each function runs as a dispatch of its own, so what it hands to whenUnwound
// in turn waits until it has returned.
void Application::runUnwound() {
  while (!unwound_.empty() && unwound()) {
    std::function<void()> fn = std::move(unwound_.front());
    // Taken off the list before it runs, because the function may append to unwound_ and so move
    // its elements.
    unwound_.erase(unwound_.begin());
    dispatch(fn);
  }
}

Form* Application::formFromHandle(WindowHandle handle) const {
  for (Form* f : forms_)
    if (f->handle() == handle) return f;
  return nullptr;
}

void Application::addForm(Form& form) { forms_.push_back(&form); }

void Application::removeForm(Form& form) {
  // Leaving modal_ as well matters: a stale entry would keep unwound() false and modalForm()
  // pointing at a form that is gone.
  std::erase(forms_, &form);
  std::erase(modal_, &form);
}

void Application::addTimer(Timer& timer) {
  // Numbers are not reused, which fireDueTimers() needs to tell timers apart.
  timer.sequence_ = ++timerSequence_;
  timers_.push_back(&timer);
}

void Application::removeTimer(Timer& timer) { std::erase(timers_, &timer); }

void Application::pushModal(Form& form) { modal_.push_back(&form); }

void Application::popModal(Form& form) {
  auto it = std::find(modal_.rbegin(), modal_.rend(), &form);
  // Removes the innermost entry of this form: from {A, B, A}, popping A leaves {A, B}. The
  // std::next is needed because base() of a reverse iterator points one element further on.
  if (it != modal_.rend()) modal_.erase(std::next(it).base());
}

}  // namespace dm::ui
