#pragma once

// Makes the program's own controls answer assistive technologies: the rich text box
// with its own accessible text, forms as windows. Safe to call more than once.
void InstallAccessibility();
