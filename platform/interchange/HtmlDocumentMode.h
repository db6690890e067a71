#pragma once

#include "interchange/HtmlTokenizer.h"

// Whether a page is read in quirks mode, as HTML5 decides it from its document type:
// without one, as browsers, word processors and mail put HTML on the clipboard, or with
// one of old HTML's (Writer's HTML 4.0 Transitional). Chromium then gives a table the
// body's text colour rather than its parent's.
namespace HtmlDocumentMode {

bool IsQuirks(const HtmlTokenizer::DocumentType& documentType);

} // namespace HtmlDocumentMode
