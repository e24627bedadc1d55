// The protocol reaching up to a program.
#include "host/server.h"
