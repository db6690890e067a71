#pragma once

#include <QVariant>
#include <optional>

class TRichEdit;

// What the box tells input methods about the text around the caret.
//
// QScintilla 2.13 answers with the paragraph around the caret, back to the previous
// blank line: in a text without blank lines that is the whole text, converted on every
// key and caret move, and it counts the caret's place in bytes where Qt expects
// UTF-16 code units. The box answers instead with the caret's line, at most a few
// thousand characters of it around the caret, counted as Qt counts.
namespace RichEditInputMethod {

// Whether the answer to query reads the text around the caret.
bool ReadsText(Qt::InputMethodQuery query);

// The answer to query, or nothing where QScintilla's own answer serves.
std::optional<QVariant> Answer(const TRichEdit& box, Qt::InputMethodQuery query);

} // namespace RichEditInputMethod
