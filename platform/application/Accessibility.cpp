#include "application/Accessibility.h"

#include "accessible/RichEditAccessible.h"
#include "application/Form.h"
#include "richedit/RichEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Qt asks factories about an object's class names from the most derived up, so this
// answers for the rich text box before QScintilla's factory is asked about its base.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("TRichEdit")) {
        if (auto* box = qobject_cast<TRichEdit*>(object))
            return new TRichEditAccessible(box);
    }
    // A plain widget reads as a filler; a form is a window (a frame to AT-SPI).
    if (className == QLatin1String("TForm")) {
        if (auto* form = qobject_cast<TForm*>(object); form && form->isWindow())
            return new QAccessibleWidget(form, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}
