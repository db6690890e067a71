#pragma once

#include "color/Color.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// length bytes of one colour; no colour means "as typed text would be".
struct ColorRun
{
    std::size_t length = 0;
    std::optional<TColor> color;

    friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

// Text with its colours, as it comes in from the clipboard or a drop.
struct ColoredText
{
    // The box's bytes: UTF-8, line breaks as CR LF.
    std::string text;
    // As long as the text together, or empty for text without colours.
    std::vector<ColorRun> colors;

    // Appends bytes in color, joining the last run when it has the same colour.
    void Append(std::string_view bytes, std::optional<TColor> color)
    {
        if (bytes.empty())
            return;
        text += bytes;
        if (!colors.empty() && colors.back().color == color)
            colors.back().length += bytes.size();
        else
            colors.push_back({ bytes.size(), color });
    }

    // Takes back the text beyond length bytes, with its colours.
    void Truncate(std::size_t length)
    {
        if (length >= text.size())
            return;
        std::size_t excess = text.size() - length;
        text.resize(length);
        while (excess > 0 && !colors.empty()) {
            const std::size_t taken = std::min(excess, colors.back().length);
            colors.back().length -= taken;
            excess -= taken;
            if (colors.back().length == 0)
                colors.pop_back();
        }
    }
};
