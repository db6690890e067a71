/*
 * Finds the message interface by a cross-cast from QWidget; null gives 0.
 */
#include "core/Messages.h"

#include <QWidget>

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* receiver = dynamic_cast<TMessageReceiver*>(window);
    return receiver ? receiver->Perform(message, wParam, lParam) : 0;
}
