#include "dealdesk/controls/card_pictures.h"

#include <cctype>
#include <string>
#include <unordered_map>

#include "platform/gfx/bmp.h"

namespace dm {
namespace {

// Any address inside this module finds the module's own resource directory.
const char kModuleAnchor = 0;

// Keyed by the upper-case name; only pictures the store holds are kept, so the
// cache is never larger than the store.
struct PictureStore {
  res::Resources resources;
  std::unordered_map<std::string, gfx::Picture> decoded;
};

PictureStore& store() {
  static PictureStore current{res::moduleResources(&kModuleAnchor), {}};
  return current;
}

std::string upperCase(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

unsigned storesSet = 0;

}  // namespace

void setCardPictureStore(res::Resources replacement) {
  store() = {replacement.empty() ? res::moduleResources(&kModuleAnchor) : std::move(replacement), {}};
  ++storesSet;
}

unsigned cardPictureStoreCount() { return storesSet; }

const gfx::Picture& cardPicture(std::string_view name) {
  static const gfx::Picture none;
  PictureStore& s = store();
  std::string key = upperCase(name);
  if (const auto found = s.decoded.find(key); found != s.decoded.end()) return found->second;
  const res::ByteView bytes = s.resources.picture(name);
  if (bytes.empty()) return none;
  gfx::Picture& picture = s.decoded[std::move(key)];
  if (gfx::decodeBmp(bytes, picture) != gfx::BmpError::None) picture = gfx::Picture();
  return picture;
}

}  // namespace dm
