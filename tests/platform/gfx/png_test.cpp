#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/gfx/png.h"

namespace dm::gfx {
namespace {

std::filesystem::path artefact(const char* name) {
  const char* dir = std::getenv("DM_ARTIFACTS");
  return dir && *dir ? std::filesystem::path(dir) / name : std::filesystem::path(name);
}

// Reads a PNG back with libpng as 8-bit RGB rows.
bool readRgb(const std::filesystem::path& path, int& w, int& h, std::vector<png_byte>& rgbOut) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgbOut.resize(PNG_IMAGE_SIZE(image));
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, rgbOut.data(), 0, nullptr) != 0;
}

TEST(Png, CanvasWritesItsPixels) {
  Canvas canvas(4, 3);
  canvas.fillRect({0, 0, 4, 3}, clBtnFace);
  canvas.setPixel(0, 0, clRed);
  canvas.setPixel(3, 2, rgb(1, 2, 3));
  canvas.clipTo({0, 0, 1, 1});  // the whole surface is written, whatever the clip
  const auto path = artefact("png-test-canvas.png");
  ASSERT_EQ(writePng(path, canvas), "");
  int w = 0, h = 0;
  std::vector<png_byte> rgbBytes;
  ASSERT_TRUE(readRgb(path, w, h, rgbBytes));
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 3);
  EXPECT_EQ(rgbBytes[0], 255);
  EXPECT_EQ(rgbBytes[1], 0);
  EXPECT_EQ(rgbBytes[2], 0);
  EXPECT_EQ(rgbBytes[3], 192);
  const std::size_t last = (2 * 4 + 3) * 3;
  EXPECT_EQ(rgbBytes[last], 1);
  EXPECT_EQ(rgbBytes[last + 1], 2);
  EXPECT_EQ(rgbBytes[last + 2], 3);
}

TEST(Png, ViewWithStrideWritesOnlyItsWidth) {
  std::vector<Pixel> buffer(6 * 2, pixelOf(0, 0, 255));
  buffer[0] = pixelOf(9, 8, 7);
  Canvas view(buffer.data(), 2, 2, 6);
  const auto path = artefact("png-test-view.png");
  ASSERT_EQ(writePng(path, view), "");
  int w = 0, h = 0;
  std::vector<png_byte> rgbBytes;
  ASSERT_TRUE(readRgb(path, w, h, rgbBytes));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(rgbBytes.size(), 2u * 2 * 3);
  EXPECT_EQ(rgbBytes[0], 9);
}

TEST(Png, FailuresSayWhat) {
  EXPECT_NE(writePng("no-such-folder/x.png", Canvas(2, 2)), "");
  EXPECT_NE(writePng(artefact("empty.png"), Picture()), "");
}

}  // namespace
}  // namespace dm::gfx
