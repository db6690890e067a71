#include "system/ShowState.h"

TShowState StartupShowState()
{
    // X11 and Wayland programs get no show state from whoever starts them.
    return TShowState::Normal;
}
