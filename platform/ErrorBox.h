#pragma once

#include "AnsiString.h"

#include <QString>

// The text and caption of the box that shows an error to the user.
namespace ErrorBox {

// The message as shown: a full stop is added unless the message is empty or
// already ends in a character at or below '.'.
AnsiString Text(const AnsiString& message);

// The application's title when the program sets none: the executable's file name
// without its folder, cut at its first '.', with every letter after the first in
// lower case.
QString TitleFromExecutable(const QString& executablePath);

} // namespace ErrorBox
