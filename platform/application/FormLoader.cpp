/*
 * Makes the program's own widgets for TButton, TEdit and TRichEdit, and leaves other class names
 * to Qt's loader.
 */
#include "application/FormLoader.h"

#include "controls/Button.h"
#include "controls/Edit.h"
#include "richedit/RichEdit.h"

QWidget* TFormLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    QWidget* widget = nullptr;
    if (className == QLatin1String("TButton"))
        widget = new TButton(parent);
    else if (className == QLatin1String("TEdit"))
        widget = new TEdit(parent);
    else if (className == QLatin1String("TRichEdit"))
        widget = new TRichEdit(parent);
    else
        return QUiLoader::createWidget(className, parent, name);
    // TForm binds a control to its property by this name.
    widget->setObjectName(name);
    return widget;
}
