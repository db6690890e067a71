#pragma once

#include "color/Color.h"

#include <optional>
#include <string_view>

// A CSS colour value as a browser reads it: a name, #rgb, #rgba, #rrggbb, #rrggbbaa, or
// rgb(), rgba(), hsl() or hsla() with commas or spaces, any letter case. The box has no
// transparency: a colour takes its red, green and blue without its alpha, as Chromium's
// computed colour gives them (#ff000080, red at half opacity, is red). The system colours
// of text (windowtext, canvastext...) are the box's default text colour.
namespace CssColor {

// Nothing for a value that is not a colour, including inherit and currentcolor, which
// name the parent's; value is trimmed, in lower case, and short.
std::optional<TColor> Parse(std::string_view value);

} // namespace CssColor
