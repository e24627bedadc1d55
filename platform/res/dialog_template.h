#pragma once

// Dialog templates: a dialog and its controls in dialog units, as a host or a
// terminal lays them out. The text form (compiled by tools/rescomp) reads:
//
//   DIALOG 141, 34, 145, 219
//   STYLE POPUP | VISIBLE | CAPTION | SYSMENU | MODALFRAME
//   CLASS "bordlg"
//   CAPTION "Video Poker Top Ten"
//   FONT 8, "MS Sans Serif"
//   CONTROL "Handle", -1, "static", CHILD | VISIBLE | CENTER, 28, 9, 52, 8
//
// one statement per line, '#' to the end of a line is a comment; styles are
// names from DialogStyle (case ignored) or numbers (decimal or 0x hex) joined
// by '|'. CONTROL takes text, id, class, style, x, y, width, height; controls
// keep their order, which is also their tab order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dm::res {

// Style bits with their published values, so a template reads as one would
// expect. The low 16 bits are the control class's own: shade style 1 (frame)
// or 2 (dividing line) for "BorShade", default push button, read-only edit,
// centred static.
enum DialogStyle : std::uint32_t {
  dsPopup = 0x80000000u,
  dsChild = 0x40000000u,
  dsVisible = 0x10000000u,
  dsDisabled = 0x08000000u,
  dsCaption = 0x00C00000u,  // title bar and border
  dsBorder = 0x00800000u,
  dsSysMenu = 0x00080000u,
  dsGroup = 0x00020000u,
  dsTabStop = 0x00010000u,
  dsModalFrame = 0x00000080u,
  dsDefPushButton = 0x00000001u,
  dsReadOnly = 0x00000800u,
  dsCenter = 0x00000001u,
  dsShadeFrame = 0x00000001u,
  dsShadeLine = 0x00000002u,
};

// x, y from the dialog's top-left (the dialog's own: from its owner's);
// all in dialog units.
struct DialogRect {
  std::int16_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DialogRect&) const = default;
};

struct DialogControl {
  std::string className;  // "edit", "static", "BorShade", "BorBtn", ...
  std::int32_t id = -1;   // -1 for a control nobody addresses
  DialogRect rect;
  std::uint32_t style = 0;
  std::string text;
  bool operator==(const DialogControl&) const = default;
};

struct DialogTemplate {
  DialogRect rect;
  std::uint32_t style = 0;
  std::string className;  // window class of the dialog; empty for the default
  std::string caption;
  std::string fontName;
  std::uint16_t pointSize = 0;
  std::vector<DialogControl> controls;
  bool operator==(const DialogTemplate&) const = default;

  // The control with this id, or nullptr.
  const DialogControl* control(std::int32_t id) const;
};

// A rectangle in pixels: left, top and size.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Dialog units to pixels for a dialog font whose base units are `baseX`
// (average character width) and `baseY` (character height) pixels: a
// horizontal unit is baseX / 4, a vertical one baseY / 8. Edges are mapped
// and rounded to the nearest pixel, so controls that touch keep touching.
PixelRect toPixels(const DialogRect& rect, int baseX, int baseY);

// Binary form as stored in a resource directory.
std::vector<std::uint8_t> encodeDialogTemplate(const DialogTemplate& dialog);
// Nothing when the bytes are not a complete, well-formed template.
std::optional<DialogTemplate> decodeDialogTemplate(std::span<const std::uint8_t> bytes);

// Compiles the text form. On failure returns nothing and sets `error` to one
// line naming the line number and what is wrong.
std::optional<DialogTemplate> parseDialogText(std::string_view text, std::string& error);

}  // namespace dm::res
