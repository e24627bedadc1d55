#pragma once

// Private to dm_gfx: the face and glyph cache behind Font and Canvas text.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

typedef struct _FcConfig FcConfig;

namespace dm::gfx::detail {

// One rendered glyph: coverage 0..255 per pixel, rows top to bottom, placed
// `left` pixels right of the pen and `top` pixels above the baseline.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

// A face opened at one pixel size, with its glyphs for the 256 8-bit codes
// rendered on first use and kept.
class SizedFace {
 public:
  struct Impl;
  explicit SizedFace(std::unique_ptr<Impl> impl);
  // A face measured elsewhere (the helper process), its file opened here only
  // when a glyph it did not hand over is first drawn.
  SizedFace(std::unique_ptr<Impl> impl, int ascent, int descent, std::string family);
  ~SizedFace();

  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  const std::string& family() const { return family_; }
  const Glyph& glyph(unsigned char code);
  bool rendered(unsigned char code) const { return glyphs_[code] != nullptr; }
  // Keeps a glyph rendered elsewhere as if it had been rendered here.
  void keep(unsigned char code, Glyph glyph);
  const Impl& impl() const { return *impl_; }
  // Whether the face file is open in this process.
  bool fileOpen() const;
  int textWidth(std::string_view text);

 private:
  std::unique_ptr<Impl> impl_;
  int ascent_ = 0;
  int descent_ = 0;
  std::string family_;
  std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

// Where `text` puts ink with its cell's top-left at (0, 0) (empty: none), and
// the farthest pen position before its last glyph (INT_MIN for one glyph or none).
void measureInk(SizedFace& face, std::string_view text, Rect& ink, int& reach);

// Where a FaceStore opens the fonts it is made with.
enum class FirstFonts {
  // A short-lived child process reads the font configuration, opens their faces
  // and renders their printable glyphs while this one goes on, and hands them
  // over at the first lookup. No thread of this process is involved: a second
  // thread, once started, makes every stdio read lock, and the X library reads
  // its input method's compose table a character at a time while the window
  // system starts (some 5 ms more).
  InHelper,
  // At the first lookup, in this process.
  Here,
};

// The faces opened for fonts by name, style and height. The font configuration
// is read on a thread of the store's own, from readConfigAhead() or the first
// font that was not opened ahead, which waits for it. UI thread only.
class FaceStore {
 public:
  using Key = std::tuple<std::string, FontStyle, int>;
  FaceStore(std::vector<Font> first, FirstFonts where);
  ~FaceStore();
  FaceStore(const FaceStore&) = delete;
  FaceStore& operator=(const FaceStore&) = delete;

  // nullptr when no face can be found at all; valid as long as the store.
  SizedFace* face(const Font& font);
  // How many fonts have been looked up (or were named at the start) so far.
  std::size_t size();
  // Starts reading the font configuration (once): until the window system has
  // started, a thread would slow it, and fonts opened ahead need none.
  void readConfigAhead();

 private:
  void join();
  std::string helperReport();
  FcConfig* config();

  std::vector<Font> first_;
  int helper_ = -1;  // the helper's process id while it has not been waited for
  int fromHelper_ = -1;
  FcConfig* config_ = nullptr;
  std::map<Key, std::unique_ptr<SizedFace>> faces_;
  std::once_flag joined_;
  std::once_flag configStarted_;
  std::once_flag configRead_;
  std::thread configReader_;
};

// The process's face for a font (its one FaceStore); nullptr when no face can
// be found at all. The pointer stays valid until the process ends.
SizedFace* sizedFace(const Font& font);

// Makes the process's FaceStore with `first` (in a helper process while the
// program has no other thread), unless a face was looked up (or this was
// called) before.
void startReadingConfig(std::vector<Font> first);
// The process's FaceStore::readConfigAhead().
void readConfigAhead();

// The family that a requested name is looked up as (aliases such as "Arial").
std::string lookupFamily(std::string_view requested);

}  // namespace dm::gfx::detail
