#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/ui/backend.h"
#include "platform/ui/headless/headless.h"

namespace dm::ui::headless {

// A clock that only moves when told to.
class VirtualClock final : public Clock {
public:
  Millis now() const override { return now_; }
  void block(Millis ms) override { now_ += std::max<Millis>(ms, 0); }
  void set(Millis ms) { now_ = std::max(now_, ms); }

private:
  Millis now_ = 0;
};

// The steady clock, for headless programs that talk to the world (DM_UI_CLOCK=real).
class RealClock final : public Clock {
public:
  Millis now() const override;
  void block(Millis ms) override;
};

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

  VirtualClock* virtualClock() { return virtual_; }
  std::function<void(Form&)> modalHandler;
  std::deque<Answer> answers;

private:
  bool answerModal();

  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_ = nullptr;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
};

// The backend in force, or nullptr when it is not the headless one.
HeadlessBackend* backend();

}  // namespace dm::ui::headless
