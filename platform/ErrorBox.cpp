/*
 * Turns an error message and an executable path into display strings.
 */
#include "ErrorBox.h"

#include <QFileInfo>

namespace ErrorBox {

AnsiString Text(const AnsiString& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

QString TitleFromExecutable(const QString& executablePath)
{
    const QString fileName = QFileInfo(executablePath).fileName();
    // Without a '.', indexOf gives -1 and left(-1) keeps the whole name.
    const QString name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

} // namespace ErrorBox
