#include "dealdesk/controls/card_pictures.h"

#include "platform/gfx/bmp.h"

namespace dm {
namespace {

// Any address inside this module finds the module's own resource directory.
const char kModuleAnchor = 0;

// The store itself is the module's directory, found once; looking a picture
// up in it and decoding it happens on every load.
res::Resources& store() {
  static res::Resources current = res::moduleResources(&kModuleAnchor);
  return current;
}

}  // namespace

void setCardPictureStore(res::Resources replacement) {
  store() = replacement.empty() ? res::moduleResources(&kModuleAnchor) : std::move(replacement);
}

void loadCardPicture(std::string_view name, gfx::Picture& out) {
  if (gfx::decodeBmp(store().picture(name), out) != gfx::BmpError::None) out = gfx::Picture();
}

}  // namespace dm
