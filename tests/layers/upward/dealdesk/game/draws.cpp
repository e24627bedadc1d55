// Game rules that paint.
#include "common/plug_message.h"
#include "platform/gfx/canvas.h"
