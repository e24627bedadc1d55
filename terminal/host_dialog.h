// A dialog that a host plug-in shows on the caller's screen: built from the
// dialog template the host sent, laid out in dialog units of the template's
// font, with the texts the plug-in set. Its OK button (id 1) or its close
// command ends it; the terminal then tells the host.
//
// [ui-thread]
#ifndef DM_TERMINAL_HOST_DIALOG_H
#define DM_TERMINAL_HOST_DIALOG_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/res/dialog_template.h"
#include "platform/ui/ui.h"

namespace dm::term {

class HostDialog : public ui::Form {
 public:
  // `texts` by control id replace the template's texts; `title`, when not
  // empty, replaces its caption.
  HostDialog(const res::DialogTemplate& dialog, const std::string& title,
             const std::map<std::int32_t, std::string>& texts);

  // The text control with this id (an edit or a static), or nullptr.
  ui::Control* item(std::int32_t id) const;
  std::string itemText(std::int32_t id) const;
  // The ids of the controls a text can be set on, in increasing order.
  std::vector<std::int32_t> itemIds() const;
  ui::Button* okButton() const { return ok_; }

  // Runs once, when OK is pressed or the window is closed; the dialog is hidden.
  std::function<void()> onDone;

  // Pixels per dialog unit come from this font: a quarter of its average
  // character width across, an eighth of its line height down.
  static void baseUnits(const gfx::Font& font, int& baseX, int& baseY);

 private:
  void addControl(const res::DialogControl& control, const std::string& text, int baseX, int baseY);
  void finish();

  std::map<std::int32_t, ui::Control*> items_;
  ui::Button* ok_ = nullptr;
  bool done_ = false;
};

}  // namespace dm::term

#endif
