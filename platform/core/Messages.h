#pragma once

#include <cstdint>

class QWidget;

// Window messages, for the few places the program talks to a control directly.
using HWND = QWidget*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Selects positions wParam to lParam of an edit control (the caret at lParam).
constexpr UINT EM_SETSEL = 0x00B1;
// Scrolls an edit control so that its caret is in view.
constexpr UINT EM_SCROLLCARET = 0x00B7;

// A control that answers window messages.
class TMessageReceiver
{
public:
    virtual ~TMessageReceiver() = default;
    virtual LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Delivers message to the control behind window; a window that answers no
// messages, or a message the control does not know, gives 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
