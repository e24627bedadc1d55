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

// The picture stored under `name` (case ignored), decoded on its first use and
// kept with the store: a module's pictures never change once it is loaded, and
// every paint of a card asks again. Empty when there is no such picture or it
// does not decode. The reference holds until the store is replaced.
const gfx::Picture& cardPicture(std::string_view name);

// Counts the stores set so far: a picture found under one count stays valid and
// unchanged while the count stays the same.
unsigned cardPictureStoreCount();

}  // namespace dm

#endif
