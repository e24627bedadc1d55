#include "platform/gfx/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

namespace dm::gfx::detail {
namespace {

// Hinted, antialiased: at 13 to 16 pixels the hinted outlines keep stems on whole
// pixels and the grey edges keep the Arial-metric faces from looking ragged.
constexpr FT_Int32 loadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
constexpr FT_Render_Mode renderMode = FT_RENDER_MODE_NORMAL;

// Windows-1252 codes 0x80..0x9F; the rest of the 8-bit range is Latin-1.
constexpr std::array<std::uint16_t, 32> cp1252High = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

FT_ULong unicodeOf(unsigned char code) {
  if (code >= 0x80 && code < 0xA0) return cp1252High[code - 0x80];
  return code;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;
};

// fontconfig's best match for a family and style. Matching depends only on the
// fonts installed, so one machine always gets the same file.
FaceFile matchFace(FcConfig* config, const std::string& family, FontStyle style) {
  FaceFile found;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, hasStyle(style, FontStyle::Bold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, hasStyle(style, FontStyle::Italic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found.path = reinterpret_cast<char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) found.family = reinterpret_cast<char*>(fam);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

int roundUp26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
int roundDown26_6(FT_Pos v) { return static_cast<int>(v >> 6); }

}  // namespace

struct SizedFace::Impl {
  FT_Face face = nullptr;
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
};

SizedFace::SizedFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  const FT_Size_Metrics& m = impl_->face->size->metrics;
  ascent_ = roundUp26_6(m.ascender);
  descent_ = -roundDown26_6(m.descender);
  if (impl_->face->family_name) family_ = impl_->face->family_name;
}

SizedFace::~SizedFace() = default;

const Glyph& SizedFace::glyph(unsigned char code) {
  auto& slot = glyphs_[code];
  if (slot) return *slot;
  slot = std::make_unique<Glyph>();
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, unicodeOf(code));
  if (FT_Load_Glyph(face, index, loadFlags) != 0) return *slot;
  slot->advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  if (code < 0x20 || FT_Render_Glyph(face->glyph, renderMode) != 0) return *slot;
  const FT_Bitmap& bm = face->glyph->bitmap;
  slot->left = face->glyph->bitmap_left;
  slot->top = face->glyph->bitmap_top;
  slot->width = static_cast<int>(bm.width);
  slot->rows = static_cast<int>(bm.rows);
  slot->coverage.resize(static_cast<std::size_t>(slot->width) * slot->rows);
  for (int y = 0; y < slot->rows; ++y) {
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < slot->width; ++x) {
      const std::uint8_t v =
          bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : src[x];
      slot->coverage[static_cast<std::size_t>(y) * slot->width + x] = v;
    }
  }
  return *slot;
}

void measureInk(SizedFace& face, std::string_view text, Rect& ink, int& reach) {
  ink = {};
  reach = INT_MIN;
  int pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = face.glyph(static_cast<unsigned char>(text[i]));
    const Rect box = Rect::sized(pen + g.left, face.ascent() - g.top, g.width, g.rows);
    if (!box.empty())
      ink = ink.empty() ? box
                        : Rect{std::min(ink.left, box.left), std::min(ink.top, box.top), std::max(ink.right, box.right),
                               std::max(ink.bottom, box.bottom)};
    pen += g.advance;
    if (i + 1 < text.size()) reach = std::max(reach, pen);
  }
}

int SizedFace::textWidth(std::string_view text) {
  int w = 0;
  for (char c : text) w += glyph(static_cast<unsigned char>(c)).advance;
  return w;
}

std::string lookupFamily(std::string_view requested) {
  static const std::map<std::string, std::string> aliases = {
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"times new roman", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
      {"system", std::string(systemFontName)},
      {"ms sans serif", std::string(systemFontName)},
      {"ms shell dlg", std::string(systemFontName)},
      {"", std::string(systemFontName)},
  };
  auto it = aliases.find(lowered(requested));
  return it != aliases.end() ? it->second : std::string(requested);
}

namespace {

FaceStore::Key keyOf(const Font& font) {
  return {lowered(font.name), font.style, std::clamp(std::abs(font.height), 1, 1000)};
}

// nullptr when no face can be found at all.
std::unique_ptr<SizedFace> openFace(FcConfig* config, const Font& font) {
  const FaceFile file = matchFace(config, lookupFamily(font.name), font.style);
  auto impl = std::make_unique<SizedFace::Impl>();
  if (!library() || file.path.empty() || FT_New_Face(library(), file.path.c_str(), file.index, &impl->face) != 0 ||
      FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(std::get<2>(keyOf(font)))) != 0)
    return nullptr;
  return std::make_unique<SizedFace>(std::move(impl));
}

}  // namespace

FaceStore::FaceStore(std::vector<Font> first) : reader_([this, first = std::move(first)] { read(first); }) {}

// fontconfig frees parts of what it parsed only when its configuration is destroyed.
FaceStore::~FaceStore() {
  join();
  faces_.clear();
  if (config_) FcConfigDestroy(config_);
}

void FaceStore::join() {
  std::call_once(joined_, [this] { reader_.join(); });
}

void FaceStore::read(const std::vector<Font>& first) {
  config_ = FcInitLoadConfigAndFonts();
  for (const Font& font : first) {
    auto& face = faces_[keyOf(font)];
    if (face) continue;
    face = openFace(config_, font);
    for (int code = 0x20; face && code < 0x7f; ++code) face->glyph(static_cast<unsigned char>(code));
  }
}

SizedFace* FaceStore::face(const Font& font) {
  join();
  Key key = keyOf(font);
  auto it = faces_.find(key);
  if (it == faces_.end()) it = faces_.emplace(std::move(key), openFace(config_, font)).first;
  return it->second.get();
}

std::size_t FaceStore::size() {
  join();
  return faces_.size();
}

namespace {

FaceStore& processFaces(std::vector<Font> first = {}) {
  static FaceStore store(std::move(first));
  return store;
}

}  // namespace

void startReadingConfig(std::vector<Font> first) { processFaces(std::move(first)); }

SizedFace* sizedFace(const Font& font) {
  // Paints draw many strings in one font in a row; skip the map for those.
  static Font lastKey;
  static SizedFace* lastFace = nullptr;
  if (lastFace && lastKey.name == font.name && lastKey.style == font.style && lastKey.height == font.height)
    return lastFace;

  lastKey = font;
  lastFace = processFaces().face(font);
  return lastFace;
}

}  // namespace dm::gfx::detail
