#pragma once

#include "FormFixture.h"
#include "core/AnsiString.h"

// The main form as the program creates it and the tests see it, shown offscreen so that
// the box wraps at its real width, with what a benchmark does to it.
class BenchForm
{
public:
    BenchForm();
    BenchForm(const BenchForm&) = delete;
    BenchForm& operator=(const BenchForm&) = delete;

    TForm1* form() const { return fixture_.form(); }
    TRichEdit* box() const { return fixture_.box(); }

    // Replaces the whole text, as pasting over everything would.
    void paste(const AnsiString& text) const;
    void clickButton1() const;
    void typeLineNumber(int lineNumber) const;
    void clickButton2() const;

    // Delivers what is posted and paints the box once: what the user sees next.
    void waitUntilReadyToPaint() const;
    // Lets the box finish what it does in the background, such as wrapping the lines
    // that are not in view.
    void waitUntilIdle() const;
    // The event loop runs as it does while a person pauses: timers fire, background
    // work proceeds, and it sleeps when nothing is left.
    void letTimePass(int milliseconds) const;
    // Keys typed by a person reach the box only while it has the focus.
    void focusBox() const;

    int errorsShown() const { return int(fixture_.errors.size()); }

private:
    FormFixture fixture_;
};

// The process's peak and current resident memory in bytes.
long long PeakResidentBytes();
long long ResidentBytes();
// Starts the peak anew from the memory resident now, so that it belongs to what follows.
void ResetPeakResidentBytes();
