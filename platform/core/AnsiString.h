#pragma once

#include <string>

// The program's 8-bit string: the rich text box's bytes (UTF-8), counted, with
// every line break stored as CR LF.
using AnsiString = std::string;
