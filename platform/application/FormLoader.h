#pragma once

#include <QString>
#include <memory>

class QWidget;

// The form layouts compiled into the program. uic turns each .ui file into code that
// creates its controls on a widget; tintpad_add_form_layouts (CMake) registers that code
// under the layout's form class, and a form loads its layout by its own class name.
class TFormLoader
{
public:
    using Setup = void (*)(QWidget* design);

    // Registers the layout of formClass. Returns true, to initialise a static with.
    static bool Register(const char* formClass, Setup setup);

    // A new widget with the layout of formClass on it: its properties, its size and its
    // controls, each named as in the layout. Null when no layout has that form class.
    static std::unique_ptr<QWidget> Load(const QString& formClass);
};
