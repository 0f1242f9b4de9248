#pragma once

// Makes GetSysColor answer from the application's palette: Base for the window colour,
// Text for the window-text colour, Button for the scroll-bar colour, Highlight and
// HighlightedText for the selection's. The palette is read at every call, so a theme
// change shows in later calls.
void InstallQtSystemColors();
