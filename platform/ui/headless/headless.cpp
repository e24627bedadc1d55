/*
 * Drives forms on the headless backend from test code. Mouse, key and close calls build an event
 * for the form's window handle, queue it on the application and process it before returning. Modal
 * loops are answered through a callback installed on the backend, which prefers a handler to the
 * queued answers; both are kept process-wide. The pixel, count and PNG queries read the form's
 * window directly and return a neutral value when it is not a headless one.
 */
#include "platform/ui/headless/headless.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gfx/png.h"
#include "platform/ui/backend.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/message_box.h"

namespace dm::ui::headless {
namespace {

// Ends the process unless the headless backend is in force, so callers get a usable reference and
// need no null check of their own.
HeadlessBackend& need() {
  HeadlessBackend* b = backend();
  if (!b) {
    std::fprintf(stderr, "dm::ui headless: the headless backend is not in force (select it before first use)\n");
    std::abort();
  }
  return *b;
}

struct Answers {
  std::function<void(Form& modal)> handler;
  std::deque<Answer> queue;
};

// Lives as long as the process, so answers left queued by one test reach the next unless
// clearAnswers() runs between them.
Answers& answers() {
  static Answers a;
  return a;
}

bool answerModal(Form& modal) {
  if (answers().handler) {
    // A copy: the handler may replace itself while it runs.
    const auto handler = answers().handler;
    handler(modal);
    return true;
  }
  // The queue serves message boxes only. For another modal form, or with nothing queued, false
  // lets the backend go on to its wait.
  auto* box = dynamic_cast<MessageBox*>(&modal);
  if (!box || answers().queue.empty()) return false;
  const Answer a = answers().queue.front();
  // Taken off before any input is sent: the calls below dispatch before they return, and a box
  // opened during that must find the next answer, not this one again.
  answers().queue.pop_front();
  switch (a) {
    case Answer::ok: click(box->okButton()); break;
    case Answer::enter: key(*box, Key::Enter); break;
    case Answer::escape: key(*box, Key::Escape); break;
    case Answer::close: requestClose(*box); break;
  }
  return true;
}

const HeadlessWindow* windowOf(const Form& form) { return dynamic_cast<const HeadlessWindow*>(form.nativeWindow()); }

// Injected input takes the same queue as a device's and is dispatched before
// returning (a modal loop it starts runs to its end inside).
void inject(const InputEvent& e) {
  need();
  app().enqueueInput(e);
  app().processPending();
}

InputEvent mouse(Form& form, InputEvent::Type type, Point pos, MouseButton button, bool dbl = false) {
  InputEvent e;
  e.type = type;
  e.window = form.handle();
  e.pos = pos;
  e.button = button;
  e.doubleClick = dbl;
  return e;
}

}  // namespace

bool use() { return selectBackend(BackendKind::Headless) && app().backendKind() == BackendKind::Headless; }

void advance(Millis ms) {
  need();
  if (!app().clock().isVirtual()) {
    std::fprintf(stderr, "dm::ui headless: advance() needs the virtual clock (DM_UI_CLOCK is real)\n");
    std::abort();
  }
  app().pumpFor(ms);
}

void setNow(Millis ms) {
  need();
  app().clock().moveTo(ms);
}

void press(Form& form, Point pos, MouseButton button) { inject(mouse(form, InputEvent::Type::press, pos, button)); }

void release(Form& form, Point pos, MouseButton button) { inject(mouse(form, InputEvent::Type::release, pos, button)); }

void move(Form& form, Point pos) { inject(mouse(form, InputEvent::Type::move, pos, MouseButton::Left)); }

void click(Form& form, Point pos, MouseButton button) {
  press(form, pos, button);
  release(form, pos, button);
}

void doubleClick(Form& form, Point pos) {
  click(form, pos);
  inject(mouse(form, InputEvent::Type::press, pos, MouseButton::Left, true));
  release(form, pos);
}

void click(Control& control, MouseButton button) {
  Form* form = control.form();
  if (!form) return;
  // A 65 x 17 control is hit at (32, 8) in its own coordinates, then mapped to the form's.
  click(*form, control.toForm({control.width() / 2, control.height() / 2}), button);
}

void key(Form& form, Key key, Modifiers mods, char32_t ch) {
  InputEvent e;
  e.type = InputEvent::Type::key;
  e.window = form.handle();
  e.key = {key, mods, ch};
  inject(e);
}

void heldKey(Form& form, Key key, char32_t ch) {
  InputEvent e;
  e.type = InputEvent::Type::key;
  e.window = form.handle();
  e.key = {key, Modifiers::none, ch, true};
  inject(e);
}

void type(Form& form, std::string_view text) {
  for (char c : text) {
    // Without this cast a byte above 0x7F could be negative as a char and widen to a huge
    // char32_t.
    const auto ch = static_cast<unsigned char>(c);
    key(form, ch == ' ' ? Key::Space : Key::Character, Modifiers::none, ch);
  }
}

void requestClose(Form& form) {
  InputEvent e;
  e.type = InputEvent::Type::close;
  e.window = form.handle();
  inject(e);
}

void onModal(std::function<void(Form& modal)> handler) {
  // Until this or queueAnswers() runs, the backend may have no answerer to ask. Queued answers
  // stay put while a handler is set and count again once it is removed.
  need().modalAnswerer = answerModal;
  answers().handler = std::move(handler);
}

void queueAnswers(std::deque<Answer> more) {
  need().modalAnswerer = answerModal;
  for (Answer a : more) answers().queue.push_back(a);
}

std::size_t pendingAnswers() { return answers().queue.size(); }

void clearAnswers() { answers().queue.clear(); }

gfx::TColor pixel(const Form& form, int x, int y) {
  const HeadlessWindow* w = windowOf(form);
  return w ? w->screen().pixel(x, y) : gfx::clInvalid;
}

int presentCount(const Form& form) {
  const HeadlessWindow* w = windowOf(form);
  return w ? w->presents() : 0;
}

bool savePng(const Form& form, const std::filesystem::path& file) {
  const HeadlessWindow* w = windowOf(form);
  // The result of writePng() tests true on failure, hence the negation.
  return w && !gfx::writePng(file, w->screen());
}

std::filesystem::path artefactDir() {
  const char* dir = std::getenv("DM_ARTIFACTS");
  // A variable set to an empty string counts as unset.
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

}  // namespace dm::ui::headless
