#pragma once

// How whoever started the program asked for its main window to be shown.
enum class TShowState {
    Normal,
    Maximized,
    // Minimised, and not made the active window.
    Minimized,
};

// The show state the process was started with. On Windows, a shortcut's "Run" setting
// and `start /max` or `start /min` give it; elsewhere the window manager decides alone.
TShowState StartupShowState();
