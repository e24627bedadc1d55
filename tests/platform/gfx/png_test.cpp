/*
 * Writes surfaces out with writePng, reads the files back through libpng's simplified reader and
 * compares raw RGB bytes, so the writer is checked by a decoder other than itself. An engaged
 * optional from writePng means failure and std::nullopt means success. The readers' ok flag and
 * the size are asserted before bytes are indexed, because a failed read can leave the vector
 * empty.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/gfx/png.h"

namespace dm::gfx {
namespace {

// An unset or empty DM_ARTIFACTS gives a bare name, which lands in the current folder.
std::filesystem::path artefact(const char* name) {
  const char* dir = std::getenv("DM_ARTIFACTS");
  return dir && *dir ? std::filesystem::path(dir) / name : std::filesystem::path(name);
}

struct ReadBack {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<png_byte> rgb;  // 8-bit R, G, B per pixel, rows top to bottom
};

// Reads a PNG back with libpng's own reader.
ReadBack readBack(const std::filesystem::path& path) {
  ReadBack out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // A row stride of 0 asks libpng for tightly packed rows, which the offsets in the tests rely on.
  out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  return out;
}

TEST(Png, CanvasWritesItsPixels) {
  Canvas canvas(4, 3);
  canvas.fillRect({0, 0, 4, 3}, clBtnFace);
  canvas.setPixel(0, 0, clRed);
  canvas.setPixel(3, 2, rgb(1, 2, 3));
  canvas.clipTo({0, 0, 1, 1});  // the whole surface is written, whatever the clip
  const auto path = artefact("png-test-canvas.png");
  ASSERT_EQ(writePng(path, canvas), std::nullopt);
  const ReadBack png = readBack(path);
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 4);
  ASSERT_EQ(png.height, 3);
  // Byte offset of pixel (3, 2): (2 * 4 + 3) * 3 = 33, leaving the last 3 of 36 bytes.
  const std::size_t last = (2 * 4 + 3) * 3;
  const std::vector<png_byte> expectedStart = {255, 0, 0, 192, 192, 192};
  EXPECT_EQ(std::vector<png_byte>(png.rgb.begin(), png.rgb.begin() + 6), expectedStart);
  EXPECT_EQ(std::vector<png_byte>(png.rgb.begin() + last, png.rgb.end()), (std::vector<png_byte>{1, 2, 3}));
}

TEST(Png, ViewWithStrideWritesOnlyItsWidth) {
  // Rows are 6 pixels apart but the view is 2 wide, so four blue pixels per row must stay out of
  // the file.
  std::vector<Pixel> buffer(6 * 2, pixelOf(0, 0, 255));
  buffer[0] = pixelOf(9, 8, 7);
  Canvas view(buffer.data(), 2, 2, 6);
  const auto path = artefact("png-test-view.png");
  ASSERT_EQ(writePng(path, view), std::nullopt);
  const ReadBack png = readBack(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 2);
  ASSERT_EQ(png.rgb.size(), 2u * 2 * 3);
  EXPECT_EQ(png.rgb[0], 9);
  EXPECT_EQ(png.rgb[3], 0);
  EXPECT_EQ(png.rgb[5], 255);
}

TEST(Png, FailuresSayWhat) {
  EXPECT_TRUE(writePng("no-such-folder/x.png", Canvas(2, 2)));
  EXPECT_TRUE(writePng(artefact("empty.png"), Picture()));
}

}  // namespace
}  // namespace dm::gfx
