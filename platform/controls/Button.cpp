#include "controls/Button.h"

TButton::TButton(QWidget* parent)
    : QPushButton(parent)
{
    // A clicked button takes the focus, whichever way it was pressed.
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}
