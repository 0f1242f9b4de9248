#pragma once

// What the status bar tells of the active source view's caret and text.

#include <string>

class CEditView;

// What the status bar tells of the active source view: where the caret is (1-based line,
// and column in characters), the text's encoding and line-break style, and overwrite.
struct CaretStatus {
    int line = 0;
    int column = 0;
    std::string encoding;   // "UTF-8" or "Windows-1252"
    std::string lineBreak;  // "LF", "CRLF" or "CR"
    bool overwrite = false;

    bool operator==(const CaretStatus&) const = default;
};

CaretStatus CaretStatusOf(const CEditView& view);
