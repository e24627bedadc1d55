// Where TCardDeck finds its pictures: the picture store of the module the
// controls are linked into (dealdesk.dll), or one a test hands in.
//
// [ui-thread] All functions.
#ifndef DM_DEALDESK_CONTROLS_CARD_PICTURES_H
#define DM_DEALDESK_CONTROLS_CARD_PICTURES_H

#include <string_view>

#include "platform/gfx/picture.h"
#include "platform/res/resources.h"

namespace dm {

// Replaces the store for every TCardDeck of this module. An empty directory
// goes back to the module's own resources.
void setCardPictureStore(res::Resources store);

// Decodes the picture stored under `name` (case ignored) into `out`; `out` is
// left empty when there is no such picture or it does not decode. Nothing is
// kept between calls: each call reads the store anew.
void loadCardPicture(std::string_view name, gfx::Picture& out);

}  // namespace dm

#endif
