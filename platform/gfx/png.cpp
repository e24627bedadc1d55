/*
 * Encodes pixels as an RGB PNG through libpng, one row at a time. Both writePng overloads pass
 * their pixels, size and row distance to writeRgb, which returns nothing on success or a one-line
 * message. The top byte of each pixel is dropped, so no transparency reaches the file.
 */
#include "platform/gfx/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace dm::gfx {
namespace {

std::optional<std::string> writeRgb(const std::filesystem::path& path, const Pixel* pixels, int width, int height,
                                    int stride) {
  if (width <= 0 || height <= 0) return "PNG: nothing to write, the surface is empty";
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return "PNG: cannot create " + path.string() + "; check that the folder exists and is writable";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers both failures: when png is null, info is null too, and the destroy call accepts that.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "PNG: out of memory";
  }
  // Created before setjmp because longjmp runs no destructors; a buffer born after it would leak
  // on an error.
  std::vector<png_byte> line(static_cast<std::size_t>(width) * 3);
  // A libpng error in the calls below jumps back here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "PNG: writing " + path.string() + " failed";
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Widened before multiplying, so y * stride cannot overflow int.
    const Pixel* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      line[3 * x] = static_cast<png_byte>(row[x] >> 16);
      line[3 * x + 1] = static_cast<png_byte>(row[x] >> 8);
      line[3 * x + 2] = static_cast<png_byte>(row[x]);
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail only now, for example on a full disk, and the result of the closing
  // fclose is not looked at.
  if (std::fflush(file.get()) != 0) return "PNG: writing " + path.string() + " failed";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> writePng(const std::filesystem::path& path, const Canvas& canvas) {
  return writeRgb(path, canvas.pixels(), canvas.width(), canvas.height(), canvas.stride());
}

std::optional<std::string> writePng(const std::filesystem::path& path, const Picture& picture) {
  return writeRgb(path, picture.data(), picture.width(), picture.height(), picture.width());
}

}  // namespace dm::gfx
