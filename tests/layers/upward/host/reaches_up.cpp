// A host file that reaches the window system.
#include "net/frame.h"
#include "platform/ui/form.h"
