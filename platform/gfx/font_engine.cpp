/*
 * Finds a font file through fontconfig, opens it with FreeType at one pixel size and caches its
 * glyphs by 8-bit code. Lookups go through sizedFace to one process-wide FaceStore, whose first
 * lookup runs join to take in the fonts named at the start, either from a forked helper's report
 * over a pipe or by opening them here. Later misses need the fontconfig configuration, which a
 * reader thread loads and config waits for. The glyph slots, the face map and the last-face
 * shortcut have no lock, so one thread must do all lookups and measuring.
 */
#include "platform/gfx/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/single_threaded.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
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

// Only 0x80..0x9F goes through the table: 0x80 gives 0x20AC, while 0xE9 passes through unchanged.
// Unassigned codes such as 0x81 give the replacement character 0xFFFD.
FT_ULong unicodeOf(unsigned char code) {
  if (code >= 0x80 && code < 0xA0) return cp1252High[code - 0x80];
  return code;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which bytes from 0x80 up are where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    // A failed start leaves the pointer null for the life of the process; SizedFace::Impl::opened
    // checks for that.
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
  // FcFontMatch expects both substitutions to have run: the configuration's own rules first, then
  // defaults for whatever is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    // The strings belong to the match pattern, so they are copied into found before the pattern is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found.path = reinterpret_cast<char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) found.family = reinterpret_cast<char*>(fam);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

// FreeType metrics are 26.6 fixed point, 64 units to a pixel: an ascender of 650 gives (650 + 63)
// >> 6 = 11.
int roundUp26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
// The shift rounds towards minus infinity, so a descender of -150 gives -3 and the line keeps room
// for the partly covered row.
int roundDown26_6(FT_Pos v) { return static_cast<int>(v >> 6); }

}  // namespace

// The face file at one pixel size, opened when a glyph is first rendered here
// (a face handed over from the helper process may never need it).
struct SizedFace::Impl {
  std::string path;
  int index = 0;
  int height = 0;
  FT_Face face = nullptr;
  bool tried = false;
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
  // Tries the file once and remembers failure as well as success, so a file that cannot be opened
  // is not tried again for each glyph.
  FT_Face opened() {
    if (tried) return face;
    tried = true;
    if (!library() || FT_New_Face(library(), path.c_str(), index, &face) != 0) return face = nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) {
      // The pointer is cleared after the release so that the destructor does not release the face
      // a second time.
      FT_Done_Face(face);
      face = nullptr;
    }
    return face;
  }
};

SizedFace::SizedFace(std::unique_ptr<Impl> impl, int ascent, int descent, std::string family)
    : impl_(std::move(impl)), ascent_(ascent), descent_(descent), family_(std::move(family)) {}

SizedFace::SizedFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  // The face must open: opened() is dereferenced without a test, and openFace makes sure of it
  // before calling this constructor.
  const FT_Size_Metrics& m = impl_->opened()->size->metrics;
  ascent_ = roundUp26_6(m.ascender);
  // FreeType gives the descender as negative below the baseline; descent_ holds the positive
  // distance.
  descent_ = -roundDown26_6(m.descender);
  if (impl_->face->family_name) family_ = impl_->face->family_name;
}

bool SizedFace::fileOpen() const { return impl_->face != nullptr; }

// Replacing a slot destroys the glyph in it, and with it any reference glyph() returned for that
// code.
void SizedFace::keep(unsigned char code, Glyph glyph) { glyphs_[code] = std::make_unique<Glyph>(std::move(glyph)); }

// Defined here because Impl is complete only in this file, and unique_ptr needs the complete type
// to delete it.
SizedFace::~SizedFace() = default;

const Glyph& SizedFace::glyph(unsigned char code) {
  auto& slot = glyphs_[code];
  if (slot) return *slot;
  // The slot is filled before anything can fail, so a failure is cached as a blank glyph with
  // advance 0.
  slot = std::make_unique<Glyph>();
  FT_Face face = impl_->opened();
  if (!face) return *slot;
  const FT_UInt index = FT_Get_Char_Index(face, unicodeOf(code));
  if (FT_Load_Glyph(face, index, loadFlags) != 0) return *slot;
  // Rounds to the nearest pixel: an advance of 500 units gives (500 + 32) >> 6 = 8.
  slot->advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  // Control codes keep their advance but get no bitmap, so they move the pen without leaving ink.
  if (code < 0x20 || FT_Render_Glyph(face->glyph, renderMode) != 0) return *slot;
  const FT_Bitmap& bm = face->glyph->bitmap;
  slot->left = face->glyph->bitmap_left;
  slot->top = face->glyph->bitmap_top;
  slot->width = static_cast<int>(bm.width);
  slot->rows = static_cast<int>(bm.rows);
  slot->coverage.resize(static_cast<std::size_t>(slot->width) * slot->rows);
  for (int y = 0; y < slot->rows; ++y) {
    // Pitch is the byte step from row to row and can differ from the width; coverage is packed
    // without gaps.
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < slot->width; ++x) {
      // Monochrome bitmaps hold eight pixels to a byte, highest bit first: x = 10 reads bit 5 of
      // byte 1.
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
    // Glyph tops count up from the baseline, rectangle rows down from the cell's top: with ascent
    // 12 and top 9 the ink starts at row 3.
    const Rect box = Rect::sized(pen + g.left, face.ascent() - g.top, g.width, g.rows);
    // Glyphs without ink, such as a space, must not stretch the union.
    if (!box.empty())
      ink = ink.empty() ? box
                        : Rect{std::min(ink.left, box.left), std::min(ink.top, box.top), std::max(ink.right, box.right),
                               std::max(ink.bottom, box.bottom)};
    pen += g.advance;
    // The last glyph's advance is left out: advances 7, 7 and 3 give a reach of 14, not 17.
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
  // Alias keys are lower case, hence the lowered lookup; a name without an alias goes to
  // fontconfig as it was written.
  auto it = aliases.find(lowered(requested));
  return it != aliases.end() ? it->second : std::string(requested);
}

namespace {

FaceStore::Key keyOf(const Font& font) {
  // Colour is left out because glyphs hold only coverage. Height -13 shares the entry of 13, 0
  // becomes 1 and 5000 becomes 1000. Aliases are not resolved here, so "Arial" and "Helvetica" get
  // separate entries.
  return {lowered(font.name), font.style, std::clamp(std::abs(font.height), 1, 1000)};
}

// nullptr when no face can be found at all.
std::unique_ptr<SizedFace> openFace(FcConfig* config, const Font& font) {
  const FaceFile file = matchFace(config, lookupFamily(font.name), font.style);
  if (file.path.empty()) return nullptr;
  auto impl = std::make_unique<SizedFace::Impl>();
  impl->path = file.path;
  impl->index = file.index;
  // Taking the height from the key keeps the opened size equal to the one the face is stored
  // under.
  impl->height = std::get<2>(keyOf(font));
  if (!impl->opened()) return nullptr;
  return std::make_unique<SizedFace>(std::move(impl));
}

// The helper process's report, in this program's own layout (both ends are
// the same build): per font a found flag, then the face file, its metrics and
// its printable glyphs.
constexpr int kFirstPrintable = 0x20;
constexpr int kEndPrintable = 0x7f;

void putInt(std::string& out, int v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void putText(std::string& out, const std::string& s) {
  putInt(out, static_cast<int>(s.size()));
  out += s;
}

// Reads the report front to back, viewing bytes that must outlive it. A failed take may already
// have consumed a length, so the caller has to drop the whole report.
class Report {
 public:
  explicit Report(std::string_view bytes) : rest_(bytes) {}
  bool take(int& v) {
    if (rest_.size() < sizeof v) return false;
    std::memcpy(&v, rest_.data(), sizeof v);
    rest_.remove_prefix(sizeof v);
    return true;
  }
  bool take(std::string& s, std::size_t limit) {
    int n = 0;
    // The negative test comes before the cast, which would turn -1 into a huge size.
    if (!take(n) || n < 0 || static_cast<std::size_t>(n) > std::min(limit, rest_.size())) return false;
    s.assign(rest_.substr(0, static_cast<std::size_t>(n)));
    rest_.remove_prefix(static_cast<std::size_t>(n));
    return true;
  }
  bool take(std::vector<std::uint8_t>& bytes, std::size_t n) {
    if (rest_.size() < n) return false;
    bytes.assign(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(n));
    rest_.remove_prefix(n);
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Runs in the helper process: the faces of `first` as the parent would open them.
std::string reportFaces(const std::vector<Font>& first) {
  // The child loads its own configuration directly, because FaceStore::config would start a
  // thread.
  FcConfig* config = FcInitLoadConfigAndFonts();
  std::string out;
  for (const Font& font : first) {
    std::unique_ptr<SizedFace> face = openFace(config, font);
    // The order of these writes must match the order of the takes in facesFrom.
    putInt(out, face ? 1 : 0);
    if (!face) continue;
    putText(out, face->impl().path);
    putInt(out, face->impl().index);
    putText(out, face->family());
    putInt(out, face->ascent());
    putInt(out, face->descent());
    for (int code = kFirstPrintable; code < kEndPrintable; ++code) {
      const Glyph& g = face->glyph(static_cast<unsigned char>(code));
      for (int v : {g.left, g.top, g.width, g.rows, g.advance}) putInt(out, v);
      // No length precedes the coverage; the reader works it out as width times rows.
      out.append(g.coverage.begin(), g.coverage.end());
    }
  }
  return out;
}

// The faces the helper reported, or nothing when the report is not whole.
std::optional<std::map<FaceStore::Key, std::unique_ptr<SizedFace>>> facesFrom(std::string_view bytes,
                                                                              const std::vector<Font>& first) {
  constexpr std::size_t kMaxText = 4096;
  constexpr int kMaxSide = 1000;
  Report report(bytes);
  std::map<FaceStore::Key, std::unique_ptr<SizedFace>> faces;
  for (const Font& font : first) {
    int found = 0;
    if (!report.take(found)) return std::nullopt;
    // The entry is made even for a font that was not found; its null pointer then answers later
    // lookups without another search.
    auto& face = faces[keyOf(font)];
    if (!found) continue;
    auto impl = std::make_unique<SizedFace::Impl>();
    impl->height = std::get<2>(keyOf(font));
    std::string family;
    int ascent = 0, descent = 0;
    if (!report.take(impl->path, kMaxText) || !report.take(impl->index) || !report.take(family, kMaxText) ||
        !report.take(ascent) || !report.take(descent))
      return std::nullopt;
    face = std::make_unique<SizedFace>(std::move(impl), ascent, descent, std::move(family));
    for (int code = kFirstPrintable; code < kEndPrintable; ++code) {
      Glyph g;
      // The side limits are checked before width and rows are multiplied, which keeps one glyph to
      // at most 1,000,000 bytes.
      if (!report.take(g.left) || !report.take(g.top) || !report.take(g.width) || !report.take(g.rows) ||
          !report.take(g.advance) || g.width < 0 || g.rows < 0 || g.width > kMaxSide || g.rows > kMaxSide)
        return std::nullopt;
      if (!report.take(g.coverage, static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows)))
        return std::nullopt;
      face->keep(static_cast<unsigned char>(code), std::move(g));
    }
  }
  // Leftover bytes mean the two ends disagree about the layout, so nothing is used.
  if (!report.done()) return std::nullopt;
  return faces;
}

}  // namespace

FaceStore::FaceStore(std::vector<Font> first, FirstFonts where) : first_(std::move(first)) {
  if (first_.empty() || where != FirstFonts::InHelper) return;
  int report[2];
  // On any failure in this constructor helper_ stays -1, and join opens the fonts in this process
  // instead.
  if (::pipe2(report, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  // The child leaves through _exit, so it neither runs the parent's exit handlers nor flushes
  // inherited stdio buffers.
  if (pid == 0) {
    ::close(report[0]);
    const std::string out = reportFaces(first_);
    for (std::size_t at = 0; at < out.size();) {
      const ssize_t n = ::write(report[1], out.data() + at, out.size() - at);
      // After a write error the report is cut short, and facesFrom rejects it.
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  // The parent has just closed its write end; otherwise helperReport would never see the end of
  // the data.
  if (pid < 0) {
    ::close(report[0]);
    return;
  }
  helper_ = pid;
  fromHelper_ = report[0];
}

// fontconfig frees parts of what it parsed only when its configuration is
// destroyed; a configuration never asked for is not read just for that.
FaceStore::~FaceStore() {
  // Also waits for a helper whose faces were never asked for, so no finished child is left behind.
  join();
  faces_.clear();
  // Uses up the flag so that no reader can start from here on; one started earlier is joined next
  // unless config() already did.
  std::call_once(configStarted_, [] {});
  if (configReader_.joinable()) configReader_.join();
  if (config_) FcConfigDestroy(config_);
}

std::string FaceStore::helperReport() {
  std::string got;
  char chunk[65536];
  for (;;) {
    // The pipe is drained before waitpid: a child with more to write than the pipe holds would
    // block, and waiting first would hang both.
    const ssize_t n = ::read(fromHelper_, chunk, sizeof chunk);
    if (n > 0)
      got.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  ::close(fromHelper_);
  int status = 0;
  while (::waitpid(helper_, &status, 0) < 0 && errno == EINTR) {
  }
  // Output from a child that crashed or failed counts as no report at all.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : std::string();
}

void FaceStore::join() {
  std::call_once(joined_, [this] {
    auto handed = helper_ > 0 ? facesFrom(helperReport(), first_) : std::nullopt;
    if (handed) {
      faces_ = std::move(*handed);
      return;
    }
    // Without a usable report the same fonts are opened here and their printable glyphs rendered,
    // as the helper would have done.
    for (const Font& font : first_) {
      auto& face = faces_[keyOf(font)];
      if (face) continue;
      face = openFace(config(), font);
      for (int code = kFirstPrintable; face && code < kEndPrintable; ++code)
        face->glyph(static_cast<unsigned char>(code));
    }
  });
}

void FaceStore::readConfigAhead() {
  std::call_once(configStarted_,
                 [this] { configReader_ = std::thread([this] { config_ = FcInitLoadConfigAndFonts(); }); });
}

FcConfig* FaceStore::config() {
  readConfigAhead();
  // A thread can be joined only once, hence the flag. The join also makes the reader's write to
  // config_ visible here.
  std::call_once(configRead_, [this] { configReader_.join(); });
  return config_;
}

SizedFace* FaceStore::face(const Font& font) {
  join();
  Key key = keyOf(font);
  auto it = faces_.find(key);
  // A failed search is stored as null too, so the next lookup of that font does not ask fontconfig
  // again.
  if (it == faces_.end()) it = faces_.emplace(std::move(key), openFace(config(), font)).first;
  return it->second.get();
}

std::size_t FaceStore::size() {
  join();
  return faces_.size();
}

namespace {

// The helper process only while this program has no other thread: a fork
// beside running threads may copy a lock one of them holds.
FaceStore& processFaces(std::vector<Font> first = {}) {
  // Only the first call's arguments count: if a lookup comes before startReadingConfig, the store
  // is made with no fonts and the later list is ignored.
  static FaceStore store(std::move(first), __libc_single_threaded ? FirstFonts::InHelper : FirstFonts::Here);
  return store;
}

}  // namespace

void startReadingConfig(std::vector<Font> first) { processFaces(std::move(first)); }

void readConfigAhead() { processFaces().readConfigAhead(); }

SizedFace* sizedFace(const Font& font) {
  // Paints draw many strings in one font in a row; skip the map for those.
  static Font lastKey;
  static SizedFace* lastFace = nullptr;
  // Fonts differing only in colour still match. A null face is never short-cut; the store's null
  // entry answers it.
  if (lastFace && lastKey.name == font.name && lastKey.style == font.style && lastKey.height == font.height)
    return lastFace;

  lastKey = font;
  lastFace = processFaces().face(font);
  return lastFace;
}

}  // namespace dm::gfx::detail
