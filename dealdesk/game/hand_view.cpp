/*
 * Gives a message box its caption; kinds other than mkWarning read "Information".
 */
#include "dealdesk/game/hand_view.h"

namespace dm {

std::string_view MessageCaption(TMessageKind kind) { return kind == mkWarning ? "Warning" : "Information"; }

}  // namespace dm
