#pragma once

#include <string>
#include <string_view>

// The box holds one kind of line break, CR LF, counting two positions. Text that comes
// in from outside is converted here: a lone CR or LF, and the other characters Unicode
// makes a line break of (VT, FF, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR), each
// become CR LF.
std::string WithCrLfLineBreaks(std::string_view text);
// Whether WithCrLfLineBreaks would change nothing in text.
bool NeedsNoLineBreakConversion(std::string_view text);
// Whether each CR in text is followed by an LF and each LF follows a CR; other line
// breaks may stand in it.
bool HasCrLfLineBreaksOnly(std::string_view text);
// Text for other programs on this system: every CR LF, and any lone CR, as LF.
std::string WithLfLineBreaks(std::string_view text);
