// A file in a folder the layer order does not name.
#include "dealdesk/game/cards.h"
