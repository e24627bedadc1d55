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
  ~SizedFace();

  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  const std::string& family() const { return family_; }
  const Glyph& glyph(unsigned char code);
  bool rendered(unsigned char code) const { return glyphs_[code] != nullptr; }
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

// The faces opened for fonts by name, style and height. The font configuration
// and caches are read on a thread of the store's own, and the faces of the
// fonts it was made with are opened there too, their printable glyphs rendered,
// so that all of it overlaps whatever comes before the first text; nothing in
// the store is touched from elsewhere until that thread is joined, which the
// first lookup does.
class FaceStore {
 public:
  using Key = std::tuple<std::string, FontStyle, int>;
  explicit FaceStore(std::vector<Font> first);
  ~FaceStore();
  FaceStore(const FaceStore&) = delete;
  FaceStore& operator=(const FaceStore&) = delete;

  // nullptr when no face can be found at all; valid as long as the store.
  SizedFace* face(const Font& font);
  // How many fonts have been looked up (or opened at the start) so far.
  std::size_t size();

 private:
  void join();
  void read(const std::vector<Font>& first);

  FcConfig* config_ = nullptr;
  std::map<Key, std::unique_ptr<SizedFace>> faces_;
  std::once_flag joined_;
  std::thread reader_;  // last: it starts once the rest exists
};

// The process's face for a font (its one FaceStore); nullptr when no face can
// be found at all. The pointer stays valid until the process ends.
SizedFace* sizedFace(const Font& font);

// Makes the process's FaceStore with `first`, unless a face was looked up
// (or this was called) before.
void startReadingConfig(std::vector<Font> first);

// The family that a requested name is looked up as (aliases such as "Arial").
std::string lookupFamily(std::string_view requested);

}  // namespace dm::gfx::detail
