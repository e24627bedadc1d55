#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/gfx/canvas.h"
#include "platform/gfx/picture.h"

namespace dm::gfx {

// Writes the whole surface (origin and clip ignored) as an 8-bit RGB PNG.
// Nothing on success, else one line saying what went wrong.
std::optional<std::string> writePng(const std::filesystem::path& path, const Canvas& canvas);
std::optional<std::string> writePng(const std::filesystem::path& path, const Picture& picture);

}  // namespace dm::gfx
