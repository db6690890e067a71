/*
 * Prepares the caption and the text of the error box. ShownText() shortens by characters, then by
 * lines, and adds break points last, so that the invisible characters it puts in do not count
 * against the limits. Text() ends a message with a full stop where needed, and
 * TitleFromExecutable() makes a caption from a file name.
 */
#include "application/ErrorBox.h"

#include <QFileInfo>
#include <QStringList>

namespace ErrorBox {

namespace {

const QString Ellipsis = QStringLiteral("\u2026");
const QChar ZeroWidthSpace(0x200B);
// The end of a message usually says what went wrong, so it is kept as well as the start.
constexpr qsizetype TailCharacters = 160;
// One character is left for the ellipsis, so head, ellipsis and tail together come to
// MaxShownCharacters.
constexpr qsizetype HeadCharacters = MaxShownCharacters - TailCharacters - 1;
constexpr qsizetype TailLines = 4;
constexpr qsizetype HeadLines = MaxShownLines - TailLines - 1;

QString elideMiddleCharacters(const QString& text)
{
    if (text.size() <= MaxShownCharacters)
        return text;
    qsizetype head = HeadCharacters;
    qsizetype tail = TailCharacters;
    // Never split a character made of two UTF-16 units.
    if (text.at(head - 1).isHighSurrogate())
        --head;
    // Here the tail would begin with the second half of a pair whose first half is cut away.
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + Ellipsis + text.right(tail);
}

QString elideMiddleLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= MaxShownLines)
        return text;
    lines = lines.mid(0, HeadLines) + QStringList { Ellipsis } + lines.mid(lines.size() - TailLines);
    return lines.join(QLatin1Char('\n'));
}

// The message box wraps only between words.
QString breakLongRuns(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / MaxUnbrokenRun);
    qsizetype run = 0;
    for (const QChar c : text) {
        // A surrogate pair is kept whole, so a run may grow one unit past MaxUnbrokenRun.
        if (run >= MaxUnbrokenRun && !c.isLowSurrogate()) {
            result += ZeroWidthSpace;
            run = 0;
        }
        result += c;
        run = c.isSpace() ? 0 : run + 1;
    }
    return result;
}

} // namespace

AnsiString Text(const AnsiString& message)
{
    // Letters, digits and, through the cast, bytes from 0x80 up sort above '.', so "Not found"
    // gets a stop; a message ending in '!', ')' or '.' stays as it is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

QString TitleFromExecutable(const QString& executablePath)
{
    const QString fileName = QFileInfo(executablePath).fileName();
    // Cuts at the first dot, so "myTool.x.bin" ends up as "mytool"; without a dot indexOf() gives
    // -1 and left() keeps the whole name.
    const QString name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

QString ShownText(const QString& text)
{
    return breakLongRuns(elideMiddleLines(elideMiddleCharacters(text)));
}

} // namespace ErrorBox
