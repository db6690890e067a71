#pragma once

#include "color/Color.h"

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

// Copied text as HTML, which word processors and mail read with its colours: the text in
// one block that keeps its white space, each coloured run in a span, line breaks as <br>,
// between the fragment markers Windows' HTML clipboard format looks for. Built run by run:
// a copy of megabytes has as many runs as words.
class HtmlWriter
{
public:
    // The fixed colour the screen shows for a system colour, which the application's
    // palette gives.
    using ShownColor = std::function<TColor(TColor)>;

    // textLength is the length of the whole copy, for the room its markup takes.
    HtmlWriter(std::size_t textLength, ShownColor shown);
    // Text (UTF-8, any line breaks) in color; text without a colour, or in the system's
    // text colour, takes the reader's own.
    void Add(std::string_view text, std::optional<TColor> color);
    // The document, ended.
    QByteArray Take();

private:
    const QByteArray& nameOf(TColor color);

    ShownColor shown_;
    QByteArray html_;
    // "#rrggbb" of each colour written so far.
    std::unordered_map<TColor, QByteArray> names_;
};
