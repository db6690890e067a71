/*
 * Decides from a document type whether a page is read in quirks mode. IsQuirks tests the name
 * first and then compares the public identifier, ignoring ASCII case, with lists of whole
 * identifiers and of starts, one of which counts only without a system identifier. HtmlReader asks
 * for this at a document type that comes before any tag or visible text, and keeps the answer to
 * choose which colour a table inherits.
 */
#include "interchange/HtmlDocumentMode.h"

#include "interchange/HtmlAscii.h"

#include <algorithm>
#include <array>

namespace HtmlDocumentMode {

namespace {

using namespace std::string_view_literals;

// HTML5's public identifiers of old HTML, by their start, each of which means quirks.
constexpr std::array QuirksPublicIdStarts = { "+//silmaril//dtd html pro v0r11 19970101//"sv,
    "-//as//dtd html 3.0 aswedit + extensions//"sv, "-//advasoft ltd//dtd html 3.0 aswedit + extensions//"sv,
    "-//ietf//dtd html 2.0 level 1//"sv, "-//ietf//dtd html 2.0 level 2//"sv,
    "-//ietf//dtd html 2.0 strict level 1//"sv, "-//ietf//dtd html 2.0 strict level 2//"sv,
    "-//ietf//dtd html 2.0 strict//"sv, "-//ietf//dtd html 2.0//"sv, "-//ietf//dtd html 2.1e//"sv,
    "-//ietf//dtd html 3.0//"sv, "-//ietf//dtd html 3.2 final//"sv, "-//ietf//dtd html 3.2//"sv,
    "-//ietf//dtd html 3//"sv, "-//ietf//dtd html level 0//"sv, "-//ietf//dtd html level 1//"sv,
    "-//ietf//dtd html level 2//"sv, "-//ietf//dtd html level 3//"sv, "-//ietf//dtd html strict level 0//"sv,
    "-//ietf//dtd html strict level 1//"sv, "-//ietf//dtd html strict level 2//"sv,
    "-//ietf//dtd html strict level 3//"sv, "-//ietf//dtd html strict//"sv, "-//ietf//dtd html//"sv,
    "-//metrius//dtd metrius presentational//"sv, "-//microsoft//dtd internet explorer 2.0 html strict//"sv,
    "-//microsoft//dtd internet explorer 2.0 html//"sv, "-//microsoft//dtd internet explorer 2.0 tables//"sv,
    "-//microsoft//dtd internet explorer 3.0 html strict//"sv,
    "-//microsoft//dtd internet explorer 3.0 html//"sv, "-//microsoft//dtd internet explorer 3.0 tables//"sv,
    "-//netscape comm. corp.//dtd html//"sv, "-//netscape comm. corp.//dtd strict html//"sv,
    "-//o'reilly and associates//dtd html 2.0//"sv, "-//o'reilly and associates//dtd html extended 1.0//"sv,
    "-//o'reilly and associates//dtd html extended relaxed 1.0//"sv,
    "-//sq//dtd html 2.0 hotmetal + extensions//"sv,
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//"sv,
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//"sv,
    "-//spyglass//dtd html 2.0 extended//"sv, "-//sun microsystems corp.//dtd hotjava html//"sv,
    "-//sun microsystems corp.//dtd hotjava strict html//"sv, "-//w3c//dtd html 3 1995-03-24//"sv,
    "-//w3c//dtd html 3.2 draft//"sv, "-//w3c//dtd html 3.2 final//"sv, "-//w3c//dtd html 3.2//"sv,
    "-//w3c//dtd html 3.2s draft//"sv, "-//w3c//dtd html 4.0 frameset//"sv,
    "-//w3c//dtd html 4.0 transitional//"sv, "-//w3c//dtd html experimental 19960712//"sv,
    "-//w3c//dtd html experimental 970421//"sv, "-//w3c//dtd w3 html//"sv, "-//w3o//dtd w3 html 3.0//"sv,
    "-//webtechs//dtd mozilla html 2.0//"sv, "-//webtechs//dtd mozilla html//"sv };
// These must match whole. As a start, "html" would also catch any longer identifier that begins
// with it.
constexpr std::array QuirksPublicIds
    = { "-//w3o//dtd w3 html strict 3.0//en//"sv, "-/w3c/dtd html 4.0 transitional/en"sv, "html"sv };
// These mean quirks only without a system identifier.
constexpr std::array QuirksWithoutSystemIdStarts
    = { "-//w3c//dtd html 4.01 frameset//"sv, "-//w3c//dtd html 4.01 transitional//"sv };

// Only the characters of text are lowered, so the other argument must be in lower case already: a
// capital in one of the lists would never match. The length is tested first because std::equal is
// given no end for text and would read past it.
bool startsWithIgnoringCase(std::string_view text, std::string_view lowerCaseStart)
{
    return text.size() >= lowerCaseStart.size()
        && std::equal(lowerCaseStart.begin(), lowerCaseStart.end(), text.begin(),
            [](char a, char b) { return a == HtmlAscii::Lowered(b); });
}

// With the lengths equal, a matching start is a match of the whole.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    return text.size() == lowerCase.size() && startsWithIgnoringCase(text, lowerCase);
}

// N is deduced, so lists of different lengths share this; prefix chooses between a match of the
// start and of the whole.
template <std::size_t N>
bool matchesAny(std::string_view id, const std::array<std::string_view, N>& ids, bool prefix)
{
    return std::any_of(ids.begin(), ids.end(), [&](std::string_view known) {
        return prefix ? startsWithIgnoringCase(id, known) : equalsIgnoringCase(id, known);
    });
}

} // namespace

bool IsQuirks(const HtmlTokenizer::DocumentType& documentType)
{
    // A document type that the tokenizer marked, or one of another name than html, is quirks
    // whatever its identifiers say.
    if (documentType.forcesQuirks || !equalsIgnoringCase(documentType.name, "html"))
        return true;
    // A plain "DOCTYPE html" ends here and is not quirks.
    if (!documentType.publicId)
        return false;
    const std::string_view id = *documentType.publicId;
    // The starts end in "//", so the language after them is free but the version is not:
    // "-//W3C//DTD HTML 4.0 Transitional//EN" is quirks with or without a system identifier, while
    // the same with 4.01 is quirks only without one.
    return matchesAny(id, QuirksPublicIds, false) || matchesAny(id, QuirksPublicIdStarts, true)
        || (!documentType.hasSystemId && matchesAny(id, QuirksWithoutSystemIdStarts, true));
}

} // namespace HtmlDocumentMode
