#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui/backend.h"

namespace dm::ui::headless {

// A window without a display: it keeps what was presented to it.
class HeadlessWindow final : public NativeWindow {
 public:
  void setTitle(const std::string&) override {}
  void setIcon(const gfx::Picture&) override {}
  void setGeometry(const Rect& screen) override;
  void setFrame(BorderStyle, BorderIcons) override {}
  void show() override {}
  void hide() override {}
  void raise() override {}
  void setModalFor(NativeWindow*) override {}
  // The form paints straight into what the window shows.
  gfx::Canvas* frame() override { return &screen_; }
  void present(const gfx::Canvas& surface, const Rect& rect) override;

  const gfx::Canvas& screen() const { return screen_; }
  int presents() const { return presents_; }

 private:
  gfx::Canvas screen_{1, 1};
  int presents_ = 0;
};

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(bool realClock);
  Clock& clock() override { return *clock_; }
  std::unique_ptr<NativeWindow> createWindow(Form& form) override;
  int screenWidth() const override { return 1280; }
  int screenHeight() const override { return 1024; }
  void poll() override {}
  void wait(std::optional<Millis> deadline) override;
  void wake() override;

  // Asked, each time the loop would wait while a modal form is open, to answer
  // it (tests set it through headless.h); true when it did something.
  std::function<bool(Form& modal)> modalAnswerer;

 private:
  bool answerModal();

  std::unique_ptr<Clock> clock_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
};

// The backend in force, or nullptr when it is not the headless one.
HeadlessBackend* backend();

}  // namespace dm::ui::headless
