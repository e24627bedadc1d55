// dm_wavgen OUTPUT_DIR: writes cpvp1.wav to cpvp7.wav into OUTPUT_DIR.

#include "tools/sounds/sound_recipes.h"
#include "tools/sounds/wave_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  // Wrong usage exits with 2, a failed folder or file with 1, so scripts can tell them apart.
  if (argc != 2) {
    std::fprintf(stderr, "usage: dm_wavgen OUTPUT_DIR (the folder that receives cpvp1.wav to cpvp7.wav)\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "dm_wavgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  // Sounds are numbered from 1. The first failure ends the run, and files written before it stay.
  for (int n = 1; n <= dm::tools::kSoundCount; ++n) {
    const auto bytes = dm::tools::encodeWave(dm::tools::renderSound(n));
    const auto path = dir / dm::tools::soundFileName(n);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes the buffered bytes out while the result can still be tested; a failed open
    // shows up here too.
    if (!out.flush()) {
      std::fprintf(stderr, "dm_wavgen: cannot write %s: check the folder is writable\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
