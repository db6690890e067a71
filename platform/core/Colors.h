#pragma once

#include "color/Color.h"

class QColor;
class QString;

// The colour the screen shows for c: system colours come from the application's palette.
QColor ColorToQColor(TColor c);

// The colour named in a layout file ("clFuchsia", "clBtnFace", ...); throws
// EConvertError for a name it does not know.
TColor StringToColor(const QString& name);
