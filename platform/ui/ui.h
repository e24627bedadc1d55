#pragma once

// The window and control library: controls, forms, the application's event loop,
// timers, message boxes and the standard controls. Tests drive the headless backend
// through platform/ui/headless/headless.h.
#include "platform/ui/application.h"
#include "platform/ui/bevel.h"
#include "platform/ui/button.h"
#include "platform/ui/clock.h"
#include "platform/ui/control.h"
#include "platform/ui/edit.h"
#include "platform/ui/events.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/message_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/rect.h"
#include "platform/ui/shape.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/timer.h"
