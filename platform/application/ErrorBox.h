#pragma once

#include "core/AnsiString.h"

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

// The text as the message box can show it: a text of any size would make the box
// take seconds to lay out and run off the screen, so a long one keeps its beginning
// and end around an ellipsis, at most MaxShownLines lines, and long runs without a
// space get invisible places to wrap. The exception keeps the whole message.
QString ShownText(const QString& text);
constexpr qsizetype MaxShownCharacters = 640;
constexpr qsizetype MaxShownLines = 17;
constexpr qsizetype MaxUnbrokenRun = 60;

} // namespace ErrorBox
