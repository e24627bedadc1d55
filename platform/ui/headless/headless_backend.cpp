#include "platform/ui/headless/headless_backend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/ui/form.h"

namespace dm::ui {

std::unique_ptr<Backend> makeHeadlessBackend() {
  const char* clock = std::getenv("DM_UI_CLOCK");
  return std::make_unique<headless::HeadlessBackend>(clock && std::string_view(clock) == "real");
}

namespace headless {

void HeadlessWindow::setGeometry(const Rect& screen) {
  if (screen.width() == screen_.width() && screen.height() == screen_.height()) return;
  gfx::Canvas next(std::max(screen.width(), 1), std::max(screen.height(), 1));
  const int w = std::min(next.width(), screen_.width());
  for (int y = 0; y < std::min(next.height(), screen_.height()); ++y)
    std::memcpy(next.pixels() + y * next.stride(), screen_.pixels() + y * screen_.stride(), sizeof(gfx::Pixel) * w);
  screen_ = std::move(next);
}

void HeadlessWindow::present(const gfx::Canvas& surface, const Rect& rect) {
  ++presents_;
  if (&surface == &screen_) return;
  const Rect r = rect.intersected(
      {0, 0, std::min(surface.width(), screen_.width()), std::min(surface.height(), screen_.height())});
  screen_.drawCanvas({r.left, r.top}, surface, r);
}

HeadlessBackend::HeadlessBackend(bool realClock) {
  if (realClock) {
    clock_ = std::make_unique<clk::RealClock>();
  } else {
    clock_ = std::make_unique<clk::VirtualClock>();
  }
}

std::unique_ptr<NativeWindow> HeadlessBackend::createWindow(Form&) { return std::make_unique<HeadlessWindow>(); }

void HeadlessBackend::wake() {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = true;
  }
  woken_.notify_all();
}

bool HeadlessBackend::answerModal() {
  Form* modal = app().modalForm();
  if (!modal || !modalAnswerer) return false;
  // A copy: the answerer may replace itself while it runs.
  const auto answerer = modalAnswerer;
  return answerer(*modal);
}

// On the virtual clock nothing comes due by waiting: only a test's answer to a modal
// loop or work posted from another thread can move things on. A loop that waits for
// neither would hang, so it ends the process with a message instead.
void HeadlessBackend::wait(std::optional<Millis> deadline) {
  if (answerModal()) return;
  std::unique_lock lock(mutex_);
  if (clock_->isVirtual()) {
    constexpr auto kPatience = std::chrono::seconds(60);
    if (!woken_.wait_for(lock, kPatience, [&] { return wakePending_; })) {
      std::fprintf(stderr,
                   "dm::ui headless: the event loop waits for something that cannot happen (a modal box "
                   "without an answer, or a virtual clock nobody advances); giving up\n");
      std::abort();
    }
  } else if (deadline) {
    const auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(*deadline));
    woken_.wait_until(lock, until, [&] { return wakePending_; });
  } else {
    woken_.wait(lock, [&] { return wakePending_; });
  }
  wakePending_ = false;
}

HeadlessBackend* backend() { return dynamic_cast<HeadlessBackend*>(&app().backend()); }

}  // namespace headless
}  // namespace dm::ui
