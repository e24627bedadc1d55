/*
 * Builds a form from a dialog template and ends it once. The constructor picks the font first,
 * since the base units measured from it turn every rectangle into pixels, then creates the
 * controls and records those with an id of 0 or more in items_, which the lookups read. The OK
 * button and the form's close event both lead to finish.
 */
#include "terminal/host_dialog.h"

#include <algorithm>
#include <cctype>

namespace dm::term {

namespace {

constexpr std::string_view kClassEdit = "edit";
constexpr std::string_view kClassStatic = "static";
constexpr std::string_view kClassShade = "BorShade";
constexpr std::string_view kClassButton = "BorBtn";
constexpr std::int32_t kOkCommand = 1;

bool sameClass(std::string_view a, std::string_view b) {
  // The cast matters because tolower is undefined for a negative char other than EOF.
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Points at 96 pixels to the inch, the face our platform resolves the name to.
gfx::Font dialogFont(const res::DialogTemplate& dialog) {
  gfx::Font font;
  if (!dialog.fontName.empty()) font.name = dialog.fontName;
  // Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11. The result is
  // held to 6 to 72 pixels, and a size of 0 or less keeps the font's default height.
  if (dialog.pointSize > 0) font.height = std::clamp((dialog.pointSize * 96 + 36) / 72, 6, 72);
  if (font.resolvedFamily().empty()) font.name = std::string(gfx::systemFontName);
  return font;
}

}  // namespace

void HostDialog::baseUnits(const gfx::Font& font, int& baseX, int& baseY) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The alphabet has 52 letters, so dividing by 26 gives twice the average width, and adding 1
  // before halving rounds it: a width of 338 gives 13, then 7. The minimum of 1 keeps the units
  // from being zero.
  baseX = std::max(1, (font.textWidth(kAlphabet) / 26 + 1) / 2);
  baseY = std::max(1, font.textHeight());
}

HostDialog::HostDialog(const res::DialogTemplate& dialog, const std::string& title,
                       const std::map<std::int32_t, std::string>& texts) {
  setCaption(title.empty() ? dialog.caption : title);
  setBorderStyle(ui::BorderStyle::bsDialog);
  setBorderIcons(ui::BorderIcons::biSystemMenu);
  setPosition(ui::Position::poScreenCenter);
  setColor(gfx::clBtnFace);
  const gfx::Font font = dialogFont(dialog);
  setFont(font);
  int baseX = 0, baseY = 0;
  baseUnits(font, baseX, baseY);
  const res::PixelRect size = res::toPixels({0, 0, dialog.rect.width, dialog.rect.height}, baseX, baseY);
  setClientSize(size.width, size.height);
  for (const auto& control : dialog.controls) {
    // An entry in `texts` wins even when it is empty; an entry whose id matches no control is
    // ignored.
    auto text = texts.find(control.id);
    addControl(control, text == texts.end() ? control.text : text->second, baseX, baseY);
  }
  onClose = [this](ui::Form&, ui::CloseAction& action) {
    action = ui::CloseAction::caHide;
    finish();
  };
}

void HostDialog::addControl(const res::DialogControl& c, const std::string& text, int baseX, int baseY) {
  const res::PixelRect r = res::toPixels(c.rect, baseX, baseY);
  ui::Control* made = nullptr;
  if (sameClass(c.className, kClassEdit)) {
    auto& edit = add<ui::Edit>();
    edit.setReadOnly((c.style & res::dsReadOnly) != 0);
    edit.setText(text);
    made = &edit;
  } else if (sameClass(c.className, kClassStatic)) {
    auto& label = add<ui::Label>();
    label.setAutoSize(false);
    label.setTransparent(true);
    label.setLayout(ui::TextLayout::tlCenter);
    if (c.style & res::dsCenter) label.setAlignment(ui::Alignment::taCenter);
    label.setCaption(text);
    made = &label;
  } else if (sameClass(c.className, kClassShade)) {
    auto& bevel = add<ui::Bevel>();
    // The low 16 bits are compared as one value, not tested as a flag, so a style with further low
    // bits set draws a frame.
    bevel.setShape((c.style & 0xFFFF) == res::dsShadeLine ? ui::BevelShape::bsTopLine : ui::BevelShape::bsFrame);
    made = &bevel;
  } else if (sameClass(c.className, kClassButton) || sameClass(c.className, "button")) {
    auto& button = add<ui::Button>();
    button.setCaption(text.empty() && c.id == kOkCommand ? "OK" : text);
    button.setDefault((c.style & res::dsDefPushButton) != 0);
    // Only this id ends the dialog; other buttons get no click handler here.
    if (c.id == kOkCommand) {
      ok_ = &button;
      button.onClick = [this](ui::Control&) { finish(); };
    }
    made = &button;
  } else {
    return;  // a class this terminal does not know is left out
  }
  made->setBounds(r.left, r.top, r.width, r.height);
  // When two controls share an id, the later one takes the entry, though both stay on the form.
  if (c.id >= 0) items_[c.id] = made;
}

ui::Control* HostDialog::item(std::int32_t id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

std::string HostDialog::itemText(std::int32_t id) const {
  ui::Control* c = item(id);
  // A dynamic_cast of nullptr gives nullptr, so an unknown id falls through to the empty string,
  // as does a control that is neither edit nor label.
  if (auto* edit = dynamic_cast<ui::Edit*>(c)) return edit->text();
  if (auto* label = dynamic_cast<ui::Label*>(c)) return label->caption();
  return {};
}

std::vector<std::int32_t> HostDialog::itemIds() const {
  std::vector<std::int32_t> ids;
  for (const auto& [id, control] : items_) ids.push_back(id);
  return ids;
}

void HostDialog::finish() {
  if (done_) return;
  // Set before hide() and onDone, so that a call arriving from within either returns at once and
  // onDone runs only once.
  done_ = true;
  hide();
  if (onDone) onDone();
}

}  // namespace dm::term
