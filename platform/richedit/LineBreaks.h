#pragma once

#include "core/AnsiString.h"

#include <string_view>

// The box holds one kind of line break, CR LF, counting two positions. Text that comes
// in from outside, with lone CRs or LFs, is converted here.
AnsiString WithCrLfLineBreaks(std::string_view text);
// Whether text needs no conversion: each CR followed by an LF and each LF after a CR.
bool HasCrLfLineBreaksOnly(std::string_view text);
// Text for other programs on this system: every CR LF, and any lone CR, as LF.
AnsiString WithLfLineBreaks(std::string_view text);
