#pragma once

#include <Qsci/qsciscintillabase.h>

// Where QScintilla 2.13 (with Scintilla 3.10, as Debian 12 ships it) does not behave
// as the box must, and what the box does instead. Each names the test that shows the
// behaviour without luck: if one of these stops being needed or stops working after an
// upgrade, that test says so. What the engine itself is the place to fix is a patch of
// ours in engine/patches instead, with its test.
namespace ScintillaWorkarounds {

// HACK: QScintilla answers every notification of inserted or deleted text with an
// accessibility update of its own, which counts the characters from the start of the
// text to the change (SCI_COUNTCHARACTERS from 0), whether or not anything listens:
// about 70 ms a key at the end of 10 MB. It does so only for the notifications that
// follow a change. So the box asks only for those that come before a change, and for
// its own undo actions, and treats a change as complete at the next notification or
// when the event that made it is over.
// Shown by tst_accessibility::editsAndMovesAreReported.
constexpr unsigned long ModificationEventMask = QsciScintillaBase::SC_MOD_BEFOREINSERT
    | QsciScintillaBase::SC_MOD_BEFOREDELETE | QsciScintillaBase::SC_MOD_CONTAINER;

// HACK: Scintilla lays out every line still waiting to be wrapped before it moves the
// caret for a key, if the caret's line is among them (Editor::MovedCaret), so that it
// knows the caret's row exactly: after a 10 MB paste, the first arrow key waited three
// seconds. Typing and clicking do not wait. So while many lines wait, the box moves the
// caret itself for the caret keys (RichEditCaretKeys), by Scintilla's own rules.
// Shown by tst_layout::caretKeysWhileWrappingWaitsMoveAsOnceWrapped.

// HACK: Scintilla scrolls the caret into view right after an insertion, when the lines
// still waiting to be wrapped count one row each (and rows past the last are cut off), and
// as it wraps them keeps the line at the top of the view in place rather than the caret:
// after a paste of 100 KB the caret ended 96 rows below the top of a six-row view, and
// stayed there once every line was wrapped. So after a large insertion the box wraps the
// lines on screen by painting them and scrolls the caret into view again
// (RichEditCaretKeys); lines wrapped later lie above the view or below the caret and move
// it no more.
// Shown by tst_layout::caretStaysInViewAfterAPaste.

// HACK: QScintilla puts composing text from an input method into the document as a
// tentative undo step, and undoes every step since, before each update of it. Whatever
// reads the box meanwhile finds composing text in the text (select-all, copy, the
// commands, readers), a commit over a selection makes two undo steps, and when an input
// method goes away in the middle of composing, the keys typed next join the tentative
// steps and are undone with them when the next composition begins. So the box never lets
// QScintilla see composing text and shows it itself (RichEditComposition); QScintilla
// only types what is committed.
// Shown by tst_inputmethod::typedTextSurvivesInputMethodRestart and
// tst_inputmethod::commitOverSelectionIsOneUndoStep.

// HACK: QScintilla builds each style's font from a default QFont, which takes the
// application font's kerning and letter spacing, and Scintilla measures text one run of a
// style at a time. With kerning and ligatures, a colour boundary inside a word changes
// its measured width and so where lines wrap. So the application font kerns no pair and
// sets a letter spacing of 100%, which makes Qt leave ligatures out and changes no width:
// every character measures the same however the text is split into runs, as in the
// rich edit control of the program's first platform.
// Shown by tst_layout::randomColouringsMoveNoLineBreak (its seed 9 without this).
void MeasureCharactersAlone();

} // namespace ScintillaWorkarounds
