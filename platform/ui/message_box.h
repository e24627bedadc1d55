#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/picture.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"

namespace dm::ui {

enum class MessageKind { Warning, Information, Error, Plain };

// The caption of a kind: "Warning", "Information", "Error"; "" for Plain.
std::string_view messageCaption(MessageKind kind);

// Shows a modal message box centred on the screen: the kind's caption and picture
// (none for Plain), the text (lines broken at '\n' and between words when long) and
// one "&OK" button answering
// Enter and Escape. Runs a nested loop on the application's clock (timers go on,
// input to other windows is refused) and returns whether it was left with OK; only
// the box's close command returns false. `owner` 0 means the application's owner
// window. UI thread only.
bool showMessage(std::string_view text, MessageKind kind, WindowHandle owner = 0);

// Replaces the picture drawn for a kind (32 x 32 looks right; the olive key colour
// is transparent). An empty picture brings the built-in one back.
void setMessagePicture(MessageKind kind, const gfx::Picture& picture);

// The box itself, for tests and for the headless answers.
class MessageBox : public Form {
 public:
  MessageBox(std::string_view text, MessageKind kind);
  MessageKind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  Button& okButton() { return *ok_; }
  // The picture's place in client coordinates (empty for Plain).
  Rect pictureRect() const { return pictureRect_; }
  // The picture drawn for a kind now (empty for Plain).
  static gfx::Picture pictureFor(MessageKind kind);

  void paint(gfx::Canvas& canvas) override;

 private:
  void layOut();

  std::string text_;
  MessageKind kind_;
  Button* ok_ = nullptr;
  std::vector<std::string> lines_;
  gfx::Point textAt_;
  Rect pictureRect_;
};

}  // namespace dm::ui
