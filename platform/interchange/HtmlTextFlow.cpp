/*
 * Turns text, line breaks, block edges and table cells into coloured text with CR LF line breaks.
 * White space and block breaks are not written when they come but remembered, in pendingSpace_ and
 * breakPending_; startContent() writes them once something visible follows, so those still waiting
 * at the end are left out. All writing goes through append(), which also keeps contentEnd_ for the
 * trimming at a cell's end.
 */
#include "interchange/HtmlTextFlow.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view LineBreak = "\r\n";

// HTML's white space; no-break spaces and other Unicode spaces are text.
bool isCollapsible(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

void HtmlTextFlow::AddText(std::string_view utf8, std::optional<TColor> color, WhiteSpace whiteSpace)
{
    if (whiteSpace == WhiteSpace::Collapse)
        addCollapsed(utf8, color);
    else
        addKept(utf8, color, whiteSpace);
}

void HtmlTextFlow::addCollapsed(std::string_view text, std::optional<TColor> color)
{
    lastKeptWasCr_ = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && isCollapsible(text[end]))
            ++end;
        // The outer optional says that a space waits, the inner one its colour, so a space without
        // a colour counts too. The first white space sets the colour: "a " in red, then " b" in
        // blue, give one red space.
        if (end > at && spaceAllowed_ && !pendingSpace_)
            pendingSpace_ = color;
        at = end;
        while (end < text.size() && !isCollapsible(text[end]))
            ++end;
        if (end > at) {
            startContent();
            append(text.substr(at, end - at), color);
            spaceAllowed_ = true;
        }
        at = end;
    }
}

void HtmlTextFlow::addKept(std::string_view text, std::optional<TColor> color, WhiteSpace whiteSpace)
{
    std::size_t at = 0;
    // A CR LF split between two pieces, "a\r" and "\nb", is one break, which the CR has already
    // written.
    if (lastKeptWasCr_ && !text.empty() && text.front() == '\n')
        at = 1;
    lastKeptWasCr_ = false;
    while (at < text.size()) {
        const std::size_t lineEnd = std::min(text.find_first_of("\r\n", at), text.size());
        if (lineEnd > at) {
            const std::string_view line = text.substr(at, lineEnd - at);
            if (whiteSpace == WhiteSpace::KeepLineBreaks) {
                addCollapsed(line, color);
            } else {
                startContent();
                append(line, color);
                spaceAllowed_ = true;
            }
        }
        if (lineEnd == text.size())
            break;
        AddLineBreak(color);
        at = lineEnd + 1;
        if (text[lineEnd] == '\r') {
            if (at == text.size())
                lastKeptWasCr_ = true;
            else if (text[at] == '\n')
                ++at;
        }
    }
}

void HtmlTextFlow::AddLineBreak(std::optional<TColor> color)
{
    pendingSpace_.reset();
    if (atCellStart_)
        return;
    // A block's waiting break is written first: "a</div><br>" gives two breaks.
    startContent();
    append(LineBreak, color);
    spaceAllowed_ = false;
    // The line break ended the line: a block that ends here adds no other (an empty
    // line written <div><br></div> is one line, as a browser shows it).
    contentSinceBlockBoundary_ = false;
}

void HtmlTextFlow::AddLineEnd(std::optional<TColor> color)
{
    breakPending_ = false;
    AddLineBreak(color);
}

void HtmlTextFlow::AddBlockBoundary()
{
    pendingSpace_.reset();
    lastKeptWasCr_ = false;
    if (contentSinceBlockBoundary_)
        breakPending_ = true;
}

void HtmlTextFlow::AddCellSeparator()
{
    pendingSpace_.reset();
    lastKeptWasCr_ = false;
    startContent();
    append("\t", std::nullopt);
    spaceAllowed_ = false;
}

void HtmlTextFlow::AddCellStart()
{
    pendingSpace_.reset();
    atCellStart_ = true;
    // A block that starts the cell starts no line: the row's own start has done so.
    lineHadContentBeforeCell_ = std::exchange(contentSinceBlockBoundary_, false);
    cellStart_ = text_.text.size();
}

void HtmlTextFlow::AddCellEnd()
{
    pendingSpace_.reset();
    // A cell without text leaves breakPending_ alone: a break waiting from before the cell is
    // still due.
    if (std::exchange(atCellStart_, false)) {
        contentSinceBlockBoundary_ = lineHadContentBeforeCell_;
        return;
    }
    // The cell had text: what its last block or line break left waiting is dropped.
    breakPending_ = false;
    // For "x<br>" in a cell that starts at 0, contentEnd_ is 1 and the text is 3 bytes long, so it
    // is cut back to "x".
    text_.Truncate(std::max(contentEnd_, cellStart_));
    contentSinceBlockBoundary_ = true;
}

void HtmlTextFlow::startContent()
{
    // The break comes before the space, and drops it: otherwise the new line would open with a
    // space.
    if (breakPending_) {
        append(LineBreak, std::nullopt);
        breakPending_ = false;
        contentSinceBlockBoundary_ = false;
        spaceAllowed_ = false;
        pendingSpace_.reset();
    }
    if (pendingSpace_) {
        append(" ", *pendingSpace_);
        pendingSpace_.reset();
    }
    contentSinceBlockBoundary_ = true;
    atCellStart_ = false;
}

void HtmlTextFlow::append(std::string_view bytes, std::optional<TColor> color)
{
    text_.Append(bytes, color);
    // addKept() cuts its text at line breaks, so bytes equal to LineBreak are a break and not
    // content.
    if (bytes != LineBreak)
        contentEnd_ = text_.text.size();
}
