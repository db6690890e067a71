#pragma once

class QFont;
class QString;

// The font that stands in for a designed one. Faces of the designing system that
// do not exist here map to the system's face of the same kind; a negative height
// is the character height in pixels, a positive one the cell height.
QFont FontFromDesign(const QString& faceName, int height);
