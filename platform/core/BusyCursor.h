#pragma once

// Shows the busy pointer over the program's windows for as long as it lives. Guards
// nest: the pointer comes back when the outermost one ends, however its scope is left.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    // For work that Qt carries on after the caller returns (a paste is inserted and laid
    // out after its text is handed over): busy until the event loop next runs.
    static void UntilIdle();
};
