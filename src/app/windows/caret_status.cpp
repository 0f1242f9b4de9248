// What the status bar tells of the active source view, read from the view.
#include "app/windows/caret_status.h"

#include "editor/edit/edit_view.h"
#include "editor/text/text_buffer.h"
#include "platform/text_encoding.h"

namespace {
// Characters before byte `x` of the line: bytes for ASCII and windows-1252, whole
// characters for UTF-8.
int CharactersBefore(std::string_view line, int x, TextEncoding encoding) {
    const std::string_view before = line.substr(0, std::size_t(x));
    if (encoding != TextEncoding::Utf8 || IsAscii(before)) return x;
    int count = 0;
    for (int at = 0; at < x; at = NextCharBoundary(line, at, encoding)) ++count;
    return count;
}

const char* LineBreakName(LineBreak style) {
    switch (style) {
        case LineBreak::CrLf:
            return "CRLF";
        case LineBreak::Cr:
            return "CR";
        default:
            return "LF";
    }
}
}  // namespace

CaretStatus CaretStatusOf(const CEditView& view) {
    CaretStatus status;
    const CTextBuffer* buffer = view.Buffer();
    if (!buffer) return status;
    const CPoint caret = view.CursorPos();
    status.line = caret.y + 1;
    status.column = CharactersBefore(buffer->Line(caret.y), caret.x, buffer->Encoding()) + 1;
    status.encoding = buffer->Encoding() == TextEncoding::Utf8 ? "UTF-8" : "Windows-1252";
    status.lineBreak = LineBreakName(buffer->LineBreakStyle());
    status.overwrite = view.IsOverwriteMode();
    return status;
}
