// dm_artwork OUTPUT_DIR             writes every picture as <NAME>.bmp
// dm_artwork --sheet OUTPUT_DIR     writes contact sheets (PNG) at 1x and 4x
// dm_artwork --icon FILE.png N      writes the window icon N times its size (PNG),
//                                   the terminal's icon for desktop menus

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "dealdesk/res/card_picture_names.h"
#include "platform/gfx/png.h"
#include "tools/artwork/catalogue.h"
#include "tools/artwork/contact_sheet.h"

namespace {

// Exit code 2 marks a wrong command line, apart from the 1 that failed work returns.
int usage() {
  std::fprintf(stderr,
               "usage: dm_artwork OUTPUT_DIR (writes the BMP pictures) | dm_artwork --sheet OUTPUT_DIR "
               "(writes PNG contact sheets) | dm_artwork --icon FILE.png N (the icon at N times its size)\n");
  return 2;
}

// Success is read from ec and not from the return value, because create_directories also returns
// false when the folder already exists, which is fine here.
bool makeDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) std::fprintf(stderr, "dm_artwork: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
  return !ec;
}

int writePictures(const std::filesystem::path& dir) {
  for (const auto& art : dm::tools::allArtwork()) {
    const auto bytes = dm::tools::encodeArtwork(art);
    const auto path = dir / (art.name + ".bmp");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream buffers its output, so a full disk may show only at the flush. A file that could
    // not be opened ends up here too, as its stream is already in a failed state. An empty
    // encoding counts as a failure.
    if (bytes.empty() || !out.flush()) {
      std::fprintf(stderr, "dm_artwork: cannot write %s: check the folder is writable\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

bool writeSheet(const std::filesystem::path& path, const std::vector<dm::tools::Artwork>& pictures, int scale,
                int perRow) {
  const auto error = dm::gfx::writePng(path, dm::tools::contactSheet(pictures, scale, perRow));
  if (error) std::fprintf(stderr, "dm_artwork: %s\n", error->c_str());
  return !error;
}

// One 1x sheet of everything, and 4x pages small enough to look at: a suit
// per page, then the joker and backs, then the small pictures.
int writeSheets(const std::filesystem::path& dir) {
  // Fetched once and shared by all the sheets below.
  const auto all = dm::tools::allArtwork();
  bool ok = writeSheet(dir / "contact-1x.png", all, 1, 13);
  // Writes the catalogue entries from `from` up to but not including `to`. Only the end is capped
  // to the catalogue's size, so `from` must lie within it. The ranges below rely on the
  // catalogue's order: 13 cards per suit up to 52, then ten more cards up to 62.
  const auto page = [&](const char* name, std::size_t from, std::size_t to, int perRow) {
    const std::vector<dm::tools::Artwork> part(all.begin() + static_cast<long>(from),
                                               all.begin() + static_cast<long>(std::min(to, all.size())));
    // The call stands before `&& ok` so that the page is still written after an earlier one
    // failed; the other way round, the first failure would skip the rest.
    ok = writeSheet(dir / name, part, 4, perRow) && ok;
  };
  page("contact-4x-spades.png", 0, 13, 7);
  page("contact-4x-hearts.png", 13, 26, 7);
  page("contact-4x-clubs.png", 26, 39, 7);
  page("contact-4x-diamonds.png", 39, 52, 7);
  page("contact-4x-backs.png", 52, 62, 5);
  page("contact-4x-glyphs.png", 62, all.size(), 4);
  return ok ? 0 : 1;
}

// Finds the icon by its stored name, so its place in the catalogue does not matter.
int writeIcon(const std::filesystem::path& file, int scale) {
  for (const auto& art : dm::tools::allArtwork()) {
    if (art.name != dm::kWindowIconPicture) continue;
    const dm::gfx::Picture& icon = art.picture;
    dm::gfx::Picture big(icon.width() * scale, icon.height() * scale);
    // Each source pixel becomes a block of scale x scale. At scale 4 the 32-pixel icon grows to
    // 128, where x = 0 to 3 read column 0 and x = 127 reads column 31.
    for (int y = 0; y < big.height(); ++y)
      for (int x = 0; x < big.width(); ++x) big.at(x, y) = icon.at(x / scale, y / scale);
    const auto error = dm::gfx::writePng(file, big);
    if (error) std::fprintf(stderr, "dm_artwork: %s\n", error->c_str());
    return error ? 1 : 0;
  }
  std::fprintf(stderr, "dm_artwork: the catalogue holds no window icon\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A lone --sheet lacks its folder and must fall through to the usage text instead of becoming a
  // folder name.
  if (argc == 2 && std::string_view(argv[1]) != "--sheet") {
    return makeDir(argv[1]) ? writePictures(argv[1]) : 1;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--sheet") {
    return makeDir(argv[2]) ? writeSheets(argv[2]) : 1;
  }
  if (argc == 4 && std::string_view(argv[1]) == "--icon") {
    const int scale = std::atoi(argv[3]);
    // atoi returns 0 for text that is no number, so the lower limit refuses that as well.
    if (scale < 1 || scale > 16) return usage();
    return writeIcon(argv[2], scale);
  }
  return usage();
}
