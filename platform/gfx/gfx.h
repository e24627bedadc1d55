#pragma once

// The whole drawing layer: colours, canvas, pictures and BMP files, fonts, PNG.
#include "platform/gfx/bmp.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/picture.h"
#include "platform/gfx/png.h"
