/*
 * Turns a text description of version numbers and strings into a VS_VERSIONINFO block.
 * parseVersionText looks each statement up in a table of handlers that fill a VersionDescription,
 * and buildVersionBlock writes that description as nested nodes, each patched with its length once
 * its children are out. The parser reports errors in the text as ScriptError, while the writer
 * throws std::invalid_argument for text it can't convert or sizes that don't fit 16 bits.
 */
#include "platform/version/version_block.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/res/byte_reader.h"
#include "platform/res/script_lexer.h"

namespace dm::ver {

namespace {

// Gives the number of bytes that follow a UTF-8 lead byte, or -1 for a byte that can't start a
// sequence, such as 0x80 to 0xBF.
int continuationBytes(unsigned char lead) {
  if (lead < 0x80) return 0;
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

// UTF-8 to UTF-16; throws std::invalid_argument on a malformed sequence.
std::u16string toUtf16(std::string_view text) {
  // Appended piecewise: GCC 12 reports a false -Wrestrict on operator+ chains at -O2.
  const auto malformed = [&] {
    std::string message = "'";
    message.append(text).append("' is not valid UTF-8");
    return std::invalid_argument(message);
  };
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = continuationBytes(lead);
    // The sequence needs extra + 1 bytes, so extra must stay below what is left; this keeps text[i
    // + k] in range.
    if (extra < 0 || static_cast<std::size_t>(extra) >= text.size() - i) {
      throw malformed();
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. For C3 A9 that is 3, and 3 << 6 | 0x29 gives 0xE9.
    std::uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        throw malformed();
      }
      code = code << 6 | (next & 0x3F);
    }
    i += extra + 1;
    // Surrogate values are refused because in UTF-16 they stand only for halves of a pair.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      throw malformed();
    }
    // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, which splits into
    // 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

void writeUtf16(res::ByteWriter& out, const std::u16string& text) {
  for (char16_t unit : text) {
    out.u16(static_cast<std::uint16_t>(unit));
  }
  out.u16(0);
}

// Writes one node; `value` and `children` append to `out`. wLength covers
// everything up to the end of the last child.
void writeNode(res::ByteWriter& out, std::string_view key, std::uint16_t type, std::uint16_t valueLength,
               const std::function<void()>& value, const std::function<void()>& children) {
  // Padding comes before start is taken, so it counts towards the parent's length and not towards
  // this node's.
  out.align(4);
  const std::size_t start = out.size();
  // Holds the place of the length, which is known only after the value and children are written.
  out.u16(0);
  out.u16(valueLength);
  out.u16(type);
  writeUtf16(out, toUtf16(key));
  // The value starts on a 4-byte boundary. For VS_VERSION_INFO the header takes 6 bytes and the
  // key 32 with its terminator, so 38 is padded to 40 and the fixed record begins there.
  out.align(4);
  value();
  children();
  const std::size_t length = out.size() - start;
  if (length > 0xFFFF) {
    throw std::invalid_argument("the version block is larger than 65535 bytes");
  }
  out.patchU16(start, static_cast<std::uint16_t>(length));
}

// Writes 13 words in the field order of VS_FIXEDFILEINFO, 52 bytes in all, with the file date left
// at zero. Version 1,2,3,4 becomes 0x00010002 and 0x00030004.
void writeFixedInfo(res::ByteWriter& out, const VersionDescription& d) {
  auto high = [](const std::uint16_t(&v)[4]) { return std::uint32_t{v[0]} << 16 | v[1]; };
  auto low = [](const std::uint16_t(&v)[4]) { return std::uint32_t{v[2]} << 16 | v[3]; };
  for (std::uint32_t word :
       {kFixedFileInfoSignature, 0x00010000u, high(d.fileVersion), low(d.fileVersion), high(d.productVersion),
        low(d.productVersion), d.fileFlagsMask, d.fileFlags, d.fileOs, d.fileType, d.fileSubtype, 0u, 0u}) {
    out.u32(word);
  }
}

void writeStrings(res::ByteWriter& out, const VersionDescription& d) {
  writeNode(
      out, "StringFileInfo", 1, 0, [] {},
      [&] {
        for (const auto& table : d.stringTables) {
          writeNode(
              out, table.key, 1, 0, [] {},
              [&] {
                for (const auto& s : table.strings) {
                  const auto value = toUtf16(s.value);
                  // The stored length includes the terminator, so size + 1 has to fit 16 bits
                  // before the cast below.
                  if (value.size() >= 0xFFFF) {
                    throw std::invalid_argument("the value of " + s.key + " is too long");
                  }
                  // A string's value length counts UTF-16 units, not bytes as in the Translation
                  // node.
                  writeNode(
                      out, s.key, 1, static_cast<std::uint16_t>(value.size() + 1), [&] { writeUtf16(out, value); },
                      [] {});
                }
              });
        }
      });
}

void writeTranslations(res::ByteWriter& out, const VersionDescription& d) {
  writeNode(
      out, "VarFileInfo", 1, 0, [] {},
      [&] {
        // Each pair takes 4 bytes. From 16384 pairs on this cast would wrap, but the node is then
        // over 65535 bytes and writeNode throws.
        const auto size = static_cast<std::uint16_t>(d.translations.size() * 4);
        writeNode(
            out, "Translation", 0, size,
            [&] {
              for (const auto& t : d.translations) {
                out.u16(t.language);
                out.u16(t.codePage);
              }
            },
            [] {});
      });
}

bool isTableKey(std::string_view key) {
  return key.size() == 8 && key.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

void takeVersion(res::Statement& s, std::uint16_t (&version)[4]) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      s.takeComma();
    }
    version[i] = static_cast<std::uint16_t>(s.takeNumber(0, 0xFFFF));
  }
}

std::uint32_t takeWord(res::Statement& s) { return static_cast<std::uint32_t>(s.takeNumber(0, 0xFFFFFFFF)); }

void addTranslations(VersionDescription& d, res::Statement& s) {
  // At least one pair is required. The comma test relies on the list being empty at the start,
  // which holds because TRANSLATION may appear once.
  do {
    if (!d.translations.empty()) {
      s.takeComma();
    }
    VersionTranslation t;
    t.language = static_cast<std::uint16_t>(s.takeNumber(0, 0xFFFF));
    s.takeComma();
    t.codePage = static_cast<std::uint16_t>(s.takeNumber(0, 0xFFFF));
    d.translations.push_back(t);
  } while (!s.atEnd());
}

void addTable(VersionDescription& d, res::Statement& s) {
  VersionStringTable table{s.takeText(), {}};
  if (!isTableKey(table.key)) {
    throw res::ScriptError("STRINGTABLE: '" + table.key + "' is not eight hex digits (language, code page)");
  }
  // Keys that differ only in letter case, such as 040904e4 and 040904E4, count as the same table.
  for (const auto& other : d.stringTables) {
    if (res::equalsIgnoringCase(other.key, table.key)) {
      throw res::ScriptError("STRINGTABLE " + table.key + " is given twice");
    }
  }
  d.stringTables.push_back(std::move(table));
}

// Adds the string to the table opened last, so the order of statements in the text decides where a
// value belongs.
void addValue(VersionDescription& d, res::Statement& s) {
  if (d.stringTables.empty()) {
    throw res::ScriptError("VALUE must follow a STRINGTABLE statement");
  }
  VersionString value;
  value.key = s.takeText();
  s.takeComma();
  value.value = s.takeText();
  if (value.key.empty()) {
    throw res::ScriptError("VALUE: the name is empty");
  }
  // The results are dropped: converting here turns bad UTF-8 into a script error at its statement,
  // before buildVersionBlock would throw on it.
  try {
    toUtf16(value.key);
    toUtf16(value.value);
  } catch (const std::invalid_argument& e) {
    throw res::ScriptError(std::string("VALUE: ") + e.what());
  }
  auto& strings = d.stringTables.back().strings;
  for (const auto& other : strings) {
    if (res::equalsIgnoringCase(other.key, value.key)) {
      throw res::ScriptError("VALUE " + value.key + " is given twice in this table");
    }
  }
  strings.push_back(std::move(value));
}

using VersionStatement = void (*)(VersionDescription&, res::Statement&);

// Every statement but STRINGTABLE and VALUE may appear once.
const std::map<std::string, VersionStatement>& versionStatements() {
  // Names are in upper case because parseVersionText converts the keyword before the lookup.
  static const std::map<std::string, VersionStatement> statements{
      {"FILEVERSION", [](VersionDescription& d, res::Statement& s) { takeVersion(s, d.fileVersion); }},
      {"PRODUCTVERSION", [](VersionDescription& d, res::Statement& s) { takeVersion(s, d.productVersion); }},
      {"FILEFLAGSMASK", [](VersionDescription& d, res::Statement& s) { d.fileFlagsMask = takeWord(s); }},
      {"FILEFLAGS", [](VersionDescription& d, res::Statement& s) { d.fileFlags = takeWord(s); }},
      {"FILEOS", [](VersionDescription& d, res::Statement& s) { d.fileOs = takeWord(s); }},
      {"FILETYPE", [](VersionDescription& d, res::Statement& s) { d.fileType = takeWord(s); }},
      {"FILESUBTYPE", [](VersionDescription& d, res::Statement& s) { d.fileSubtype = takeWord(s); }},
      {"TRANSLATION", addTranslations},
      {"STRINGTABLE", addTable},
      {"VALUE", addValue},
  };
  return statements;
}

}  // namespace

std::vector<std::uint8_t> buildVersionBlock(const VersionDescription& description) {
  res::ByteWriter out;
  writeNode(
      out, "VS_VERSION_INFO", 0, sizeof(VS_FIXEDFILEINFO), [&] { writeFixedInfo(out, description); },
      [&] {
        // An empty list leaves its node out altogether, so a description with neither part yields
        // just the 40-byte header and the 52-byte record.
        if (!description.stringTables.empty()) {
          writeStrings(out, description);
        }
        if (!description.translations.empty()) {
          writeTranslations(out, description);
        }
      });
  return std::move(out.bytes());
}

std::optional<VersionDescription> parseVersionText(std::string_view text, std::string& error) {
  VersionDescription description;
  std::set<std::string> seen;
  const auto apply = [&](res::Statement& s) {
    const std::string key = res::toUpperAscii(s.keyword());
    const auto statement = versionStatements().find(key);
    if (statement == versionStatements().end()) {
      throw res::ScriptError("unknown statement '" + s.keyword() +
                             "' (expected FILEVERSION, PRODUCTVERSION, FILEFLAGSMASK, FILEFLAGS, FILEOS, "
                             "FILETYPE, FILESUBTYPE, TRANSLATION, STRINGTABLE or VALUE)");
    }
    // The two repeatable keywords stop the test early and never enter seen; for the others a
    // failed insert means a second use.
    if (key != "STRINGTABLE" && key != "VALUE" && !seen.insert(key).second) {
      throw res::ScriptError(s.keyword() + " is given twice");
    }
    statement->second(description, s);
  };
  if (!res::forEachStatement(text, apply, error)) {
    return std::nullopt;
  }
  // Checked after the whole text has been read, so FILEVERSION may stand anywhere in it.
  if (!seen.contains("FILEVERSION")) {
    error = "the description has no FILEVERSION statement";
    return std::nullopt;
  }
  // Without a PRODUCTVERSION statement the product takes the file's four numbers.
  if (!seen.contains("PRODUCTVERSION")) {
    std::copy(std::begin(description.fileVersion), std::end(description.fileVersion), description.productVersion);
  }
  return description;
}

}  // namespace dm::ver
