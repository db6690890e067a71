#pragma once

#include "core/AnsiString.h"

// Converts text to a signed 32-bit integer: leading spaces, then either an optional
// sign and decimal digits in range, or "$", "x", "X", "0x" or "0X" and up to 32 bits
// of hexadecimal digits read as signed. Anything else throws EConvertError with
// "'<text>' is not a valid integer value".
int StrToInt(const AnsiString& text);
