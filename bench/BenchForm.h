#pragma once

#include "AnsiString.h"

#include <memory>

class TApplication;
class TForm1;
class TRichEdit;

// The main form as the program creates it, shown offscreen so that the box wraps at
// its real width, with the error box replaced by a counter.
class BenchForm
{
public:
    BenchForm(int& argc, char** argv);
    ~BenchForm();
    BenchForm(const BenchForm&) = delete;
    BenchForm& operator=(const BenchForm&) = delete;

    TForm1* form() const { return form_.get(); }
    TRichEdit* box() const;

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

    int errorsShown() const { return errorsShown_; }

private:
    std::unique_ptr<TApplication> application_;
    std::unique_ptr<TForm1> form_;
    int errorsShown_ = 0;
};

// The process's peak and current resident memory in bytes.
long long PeakResidentBytes();
long long ResidentBytes();
// Starts the peak anew from the memory resident now, so that it belongs to what follows.
void ResetPeakResidentBytes();
