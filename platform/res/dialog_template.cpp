/*
 * Turns dialog templates from text into DialogTemplate and to and from a binary form, and maps
 * dialog units to pixels. parseDialogText sends each statement to a handler from
 * dialogStatements(), which fills in one part of the template. encodeDialogTemplate and
 * decodeDialogTemplate must handle the same fields in the same order, since the binary form has no
 * field tags. Text lengths and the control count are 16-bit there, which is where the size limits
 * come from.
 */
#include "platform/res/dialog_template.h"

#include <array>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/res/byte_reader.h"
#include "platform/res/script_lexer.h"

namespace dm::res {

namespace {

constexpr std::uint32_t kMagic = 0x54444D44;  // "DMDT"
constexpr std::uint16_t kFormat = 1;
constexpr std::size_t kMaxText = 0xFFFF;

void writeText(ByteWriter& out, const std::string& text) {
  if (text.size() > kMaxText) {
    throw std::invalid_argument("a dialog text is longer than 65535 bytes");
  }
  out.u16(static_cast<std::uint16_t>(text.size()));
  out.append(text);
}

std::string readText(ByteReader& in) {
  // When the length runs past the end, take() gives an empty span and the reader stays failed, so
  // the caller may check ok() once after many texts.
  const auto bytes = in.take(in.u16());
  return {bytes.begin(), bytes.end()};
}

void writeRect(ByteWriter& out, const DialogRect& r) {
  for (auto v : {r.x, r.y, r.width, r.height}) {
    // Negative values survive the trip: -1 is stored as 0xFFFF and readRect's cast makes it -1
    // again.
    out.u16(static_cast<std::uint16_t>(v));
  }
}

DialogRect readRect(ByteReader& in) {
  DialogRect r;
  r.x = static_cast<std::int16_t>(in.u16());
  r.y = static_cast<std::int16_t>(in.u16());
  r.width = static_cast<std::int16_t>(in.u16());
  r.height = static_cast<std::int16_t>(in.u16());
  return r;
}

std::optional<std::uint32_t> styleNamed(std::string_view name) {
  // Names may share a value: DEFPUSHBUTTON, CENTER and SHADEFRAME are all 1, because the low bits
  // depend on the control class. The name is not checked against the class.
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 15> styles{{
      {"POPUP", dsPopup},
      {"CHILD", dsChild},
      {"VISIBLE", dsVisible},
      {"DISABLED", dsDisabled},
      {"CAPTION", dsCaption},
      {"BORDER", dsBorder},
      {"SYSMENU", dsSysMenu},
      {"GROUP", dsGroup},
      {"TABSTOP", dsTabStop},
      {"MODALFRAME", dsModalFrame},
      {"DEFPUSHBUTTON", dsDefPushButton},
      {"READONLY", dsReadOnly},
      {"CENTER", dsCenter},
      {"SHADEFRAME", dsShadeFrame},
      {"SHADELINE", dsShadeLine},
  }};
  for (const auto& [key, value] : styles) {
    if (equalsIgnoringCase(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

DialogRect takeRect(Statement& s) {
  DialogRect r;
  // A position may be negative, a size may not.
  r.x = static_cast<std::int16_t>(s.takeNumber(-32768, 32767));
  s.takeComma();
  r.y = static_cast<std::int16_t>(s.takeNumber(-32768, 32767));
  s.takeComma();
  r.width = static_cast<std::int16_t>(s.takeNumber(0, 32767));
  s.takeComma();
  r.height = static_cast<std::int16_t>(s.takeNumber(0, 32767));
  return r;
}

std::string takeShortText(Statement& s) {
  auto text = s.takeText();
  // Same limit as writeText, applied while the statement's keyword is still at hand for the
  // message.
  if (text.size() > kMaxText) {
    throw ScriptError(s.keyword() + ": the text is longer than 65535 bytes");
  }
  return text;
}

DialogControl takeControl(Statement& s) {
  DialogControl c;
  c.text = takeShortText(s);
  s.takeComma();
  // The range takes in signed and unsigned 16-bit ids. Both fit the 32-bit field unchanged, so -1
  // and 65535 stay different ids.
  c.id = static_cast<std::int32_t>(s.takeNumber(-32768, 65535));
  s.takeComma();
  c.className = takeShortText(s);
  s.takeComma();
  c.style = s.takeFlags(styleNamed);
  s.takeComma();
  c.rect = takeRect(s);
  return c;
}

using DialogStatement = void (*)(DialogTemplate&, Statement&);

// Every statement but CONTROL may appear once.
const std::map<std::string, DialogStatement>& dialogStatements() {
  // Keys must be upper case, because parseDialogText looks them up after toUpperAscii.
  static const std::map<std::string, DialogStatement> statements{
      {"DIALOG", [](DialogTemplate& d, Statement& s) { d.rect = takeRect(s); }},
      {"STYLE", [](DialogTemplate& d, Statement& s) { d.style = s.takeFlags(styleNamed); }},
      {"CLASS", [](DialogTemplate& d, Statement& s) { d.className = takeShortText(s); }},
      {"CAPTION", [](DialogTemplate& d, Statement& s) { d.caption = takeShortText(s); }},
      {"FONT",
       [](DialogTemplate& d, Statement& s) {
         d.pointSize = static_cast<std::uint16_t>(s.takeNumber(1, 0xFFFF));
         s.takeComma();
         d.fontName = takeShortText(s);
       }},
      {"CONTROL", [](DialogTemplate& d, Statement& s) { d.controls.push_back(takeControl(s)); }},
  };
  return statements;
}

}  // namespace

// With duplicate ids, such as several controls with -1, the first in order wins. The pointer leads
// into `controls` and is void once that vector reallocates.
const DialogControl* DialogTemplate::control(std::int32_t id) const {
  for (const auto& c : controls) {
    if (c.id == id) {
      return &c;
    }
  }
  return nullptr;
}

// Rounds half away from zero, as dialog units have always been mapped.
static int scale(int value, int numerator, int denominator) {
  // Integer division cuts toward zero, so half the denominator is added with the product's sign: 5
  // * 2 / 4 gives (10 + 2) / 4 = 3, and -5 gives -3. The product is 64-bit to avoid int overflow.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

PixelRect toPixels(const DialogRect& rect, int baseX, int baseY) {
  const int left = scale(rect.x, baseX, 4);
  const int top = scale(rect.y, baseY, 8);
  // The right and bottom edges are scaled, not the size. With baseX 6, x 1 and width 1 give edges
  // 2 and 3, so a neighbour at x 2 starts exactly at 3; scaling the width alone would give 2
  // pixels and an overlap.
  const int right = scale(rect.x + rect.width, baseX, 4);
  const int bottom = scale(rect.y + rect.height, baseY, 8);
  return {left, top, right - left, bottom - top};
}

std::vector<std::uint8_t> encodeDialogTemplate(const DialogTemplate& dialog) {
  if (dialog.controls.size() > 0xFFFF) {
    throw std::invalid_argument("a dialog holds at most 65535 controls");
  }
  ByteWriter out;
  out.u32(kMagic);
  out.u16(kFormat);
  out.u16(static_cast<std::uint16_t>(dialog.controls.size()));
  writeRect(out, dialog.rect);
  out.u32(dialog.style);
  out.u16(dialog.pointSize);
  writeText(out, dialog.className);
  writeText(out, dialog.caption);
  writeText(out, dialog.fontName);
  for (const auto& c : dialog.controls) {
    out.u32(static_cast<std::uint32_t>(c.id));
    writeRect(out, c.rect);
    out.u32(c.style);
    writeText(out, c.className);
    writeText(out, c.text);
  }
  // bytes() returns a reference, so without the move the whole buffer would be copied.
  return std::move(out.bytes());
}

std::optional<DialogTemplate> decodeDialogTemplate(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  // Input too short for these fields reads as zeros, which match neither constant.
  if (in.u32() != kMagic || in.u16() != kFormat) {
    return std::nullopt;
  }
  const auto count = in.u16();
  DialogTemplate d;
  d.rect = readRect(in);
  d.style = in.u32();
  d.pointSize = in.u16();
  d.className = readText(in);
  d.caption = readText(in);
  d.fontName = readText(in);
  // Testing ok() here stops at the first truncated control; otherwise a false count could add up
  // to 65535 blank ones.
  for (std::uint16_t i = 0; i < count && in.ok(); ++i) {
    DialogControl c;
    c.id = static_cast<std::int32_t>(in.u32());
    c.rect = readRect(in);
    c.style = in.u32();
    c.className = readText(in);
    c.text = readText(in);
    d.controls.push_back(std::move(c));
  }
  // Leftover bytes are refused as well, so the count and lengths must account for the whole input.
  if (!in.ok() || in.remaining() != 0) {
    return std::nullopt;
  }
  return d;
}

std::optional<DialogTemplate> parseDialogText(std::string_view text, std::string& error) {
  DialogTemplate dialog;
  std::set<std::string> seen;
  const auto apply = [&](Statement& s) {
    const std::string key = toUpperAscii(s.keyword());
    const auto statement = dialogStatements().find(key);
    if (statement == dialogStatements().end()) {
      throw ScriptError("unknown statement '" + s.keyword() +
                        "' (expected DIALOG, STYLE, CLASS, CAPTION, FONT or CONTROL)");
    }
    // The upper-case key is compared, so "Font" after "FONT" is a repeat. CONTROL never enters
    // `seen`.
    if (key != "CONTROL" && !seen.insert(key).second) {
      throw ScriptError(s.keyword() + " is given twice");
    }
    statement->second(dialog, s);
  };
  if (!forEachStatement(text, apply, error)) {
    return std::nullopt;
  }
  // Checked after the last statement, so DIALOG may stand anywhere in the text. Other statements
  // may be left out and their fields keep the defaults.
  if (!seen.contains("DIALOG")) {
    error = "the template has no DIALOG statement giving its position and size";
    return std::nullopt;
  }
  return dialog;
}

}  // namespace dm::res
