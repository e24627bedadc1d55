// Text from a peer as a person reads it, on a console or in a log: every byte
// outside printable ASCII is written as \xNN, so what a peer sends can neither
// move a cursor, retitle a console nor forge a log line.
#ifndef DM_NET_PRINTABLE_H
#define DM_NET_PRINTABLE_H

#include <string>
#include <string_view>

namespace dm::net {

// 0x20 (the blank) to 0x7E.
bool isPrintable(char c);

// Appends `c`, or \xNN (two lower-case hex digits) when it is not printable.
void appendPrintable(std::string& out, char c);

std::string printable(std::string_view text);

}  // namespace dm::net

#endif
