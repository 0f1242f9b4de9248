#pragma once

#include <string_view>

class QWidget;

// Shows a modal message over `parent`: text and caption in UTF-8 (no caption: the
// application's name), the buttons and icon a MessageBoxType asks for. The text is shown
// as it is, never as rich text. Returns the MessageBoxResult of the button pressed; a box
// closed without one answers IDOK when OK is its only button, else IDCANCEL.
int ShowMessageBox(QWidget* parent, std::string_view text, std::string_view caption, int type);
