#include "system/ShowState.h"

#include <windows.h>

TShowState StartupShowState()
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW))
        return TShowState::Normal;
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return TShowState::Maximized;
    // A window first shown minimised is never made active, whichever of these was asked.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return TShowState::Minimized;
    default:
        return TShowState::Normal;
    }
}
