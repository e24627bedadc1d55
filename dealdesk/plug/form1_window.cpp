#include "dealdesk/plug/form1_window.h"

#include "dealdesk/window/form1.h"
#include "platform/ui/application.h"

namespace dm {

namespace {

class Form1Window final : public GameWindowPort {
 public:
  // PLUGDESTROY may come while a message box of the window is open (the terminal
  // handles its network inside that box's loop too); the window outlives the box.
  explicit Form1Window(SeedSource seedSource) : form_(std::make_unique<TForm1>(std::move(seedSource))) {}
  ~Form1Window() override { TForm1::dispose(std::move(form_)); }

  uint16_t connectionState() const override { return form_->ConnectionState; }
  void setConnectionState(uint16_t state) override { form_->ConnectionState = state; }
  TPlugMessage& outMessage() override { return form_->OutMessage; }
  void close() override { form_->close(); }
  // The terminal is handed the window as the platform's form, so it can reach it
  // without knowing the module's own class.
  void* address() override { return static_cast<ui::Form*>(form_.get()); }

  TForm1& form() { return *form_; }

 private:
  std::unique_ptr<TForm1> form_;
};

// The handle of the terminal's form, found among the application's forms, so a
// stale or foreign value from the terminal is never dereferenced.
ui::WindowHandle ownerHandle(uintptr_t ownerWindow) {
  for (ui::Form* form : ui::app().forms()) {
    if (reinterpret_cast<uintptr_t>(form) == ownerWindow) {
      return form->handle();
    }
  }
  return 0;
}

}  // namespace

std::unique_ptr<GameWindowPort> createForm1Window(uintptr_t ownerWindow, SeedSource seedSource) {
  ui::app().setOwnerWindow(ownerHandle(ownerWindow));
  auto window = std::make_unique<Form1Window>(std::move(seedSource));
  window->form().show();
  return window;
}

}  // namespace dm
