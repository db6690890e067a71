/*
 * Builds the menu in one pass from the box's state at that moment. The enabled flags are not
 * refreshed afterwards, so each opening needs a new menu. Choosing an item calls the matching
 * method on the box.
 */
#include "richedit/RichEditContextMenu.h"

#include "richedit/RichEdit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QStyleHints>

RichEditContextMenu::RichEditContextMenu(TRichEdit* box)
    : QMenu(box)
    , box_(box)
{
    // Closing the menu deletes it, so a pointer kept by whoever opened it dangles from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !box->ReadOnly();
    const bool selected = box->SelLength() > 0;
    addItem("edit-undo", "&Undo", QKeySequence::Undo, editable && box->CanUndo(), &TRichEdit::Undo);
    addItem("edit-redo", "&Redo", QKeySequence::Redo, editable && box->CanRedo(), &TRichEdit::Redo);
    addSeparator();
    addItem("edit-cut", "Cu&t", QKeySequence::Cut, editable && selected, &TRichEdit::CutToClipboard);
    addItem("edit-copy", "&Copy", QKeySequence::Copy, selected, &TRichEdit::CopyToClipboard);
    addItem("edit-paste", "&Paste", QKeySequence::Paste, editable && box->CanPaste(),
        &TRichEdit::PasteFromClipboard);
    // UnknownKey gives an empty key sequence, so this item shows no shortcut.
    addItem(
        "edit-delete", "Delete", QKeySequence::UnknownKey, editable && selected, &TRichEdit::ClearSelection);
    addSeparator();
    addItem(
        "select-all", "Select All", QKeySequence::SelectAll, box->TextLength() > 0, &TRichEdit::SelectAll);
}

QAction* RichEditContextMenu::addItem(const char* name, const char* text, QKeySequence::StandardKey shortcut,
    bool enabled, void (TRichEdit::*act)())
{
    // Qt's text boxes' own words, so that Qt's translations serve these too.
    QString label = QCoreApplication::translate("QWidgetTextControl", text);
    const QKeySequence keys(shortcut);
    // After the tab, the keys are only text in the shortcut column: the action gets no shortcut of
    // its own that could compete for the key.
    if (!keys.isEmpty() && QGuiApplication::styleHints()->showShortcutsInContextMenus())
        label += u'\t' + keys.toString(QKeySequence::NativeText);
    QAction* action = addAction(label, box_, act);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    if (QIcon::hasThemeIcon(QLatin1String(name)))
        action->setIcon(QIcon::fromTheme(QLatin1String(name)));
    return action;
}
