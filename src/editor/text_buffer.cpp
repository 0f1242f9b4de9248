// Line storage, the text model and the whole-text load and save.
#include "editor/text_buffer.h"

#include <cstring>
#include <utility>

#include "editor/declared_charset.h"
#include "editor/line_allocator.h"

namespace {
// The text ends at its first NUL.
std::string_view UpToNul(std::string_view text) {
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    return nul ? text.substr(0, std::size_t(static_cast<const char*>(nul) - text.data())) : text;
}

// A new line, or a line that outgrows its block, gets room for at least one more
// character, rounded to 16 bytes, so typing reallocates at most every 16 characters.
int CapacityFor(int length) {
    return (length / LineAllocator::kGranule + 1) * LineAllocator::kGranule;
}
}  // namespace

LineBreak LineBreakOf(LineEnding style) {
    switch (style) {
        case LE_DOS:
            return LineBreak::CrLf;
        case LE_MAC:
            return LineBreak::Cr;
        case LE_UNIX:
            break;
    }
    return LineBreak::Lf;
}

LineEnding LineEndingOf(LineBreak style) {
    switch (style) {
        case LineBreak::CrLf:
            return LE_DOS;
        case LineBreak::Cr:
            return LE_MAC;
        case LineBreak::Lf:
        case LineBreak::None:
            break;
    }
    return LE_UNIX;
}

CTextBuffer::CTextBuffer() : allocator(std::make_unique<LineAllocator>()) {}

CTextBuffer::~CTextBuffer() { ClearAll(); }

CTextBuffer::TextLine CTextBuffer::MakeLine(const char* bytes, int count) {
    assert(count >= 0);
    TextLine line{nullptr, count, CapacityFor(count), 0, LineBreak::None};
    line.text = allocator->Allocate(line.capacity);
    if (count > 0) std::memcpy(line.text, bytes, std::size_t(count));
    return line;
}

void CTextBuffer::ReleaseLine(TextLine& line) {
    allocator->Free(line.text, line.capacity);
    line.text = nullptr;
}

void CTextBuffer::InsertLineRecord(const char* bytes, int count, int position) {
    assert(position == -1 || (position >= 0 && position <= LineCount()));
    TextLine line = MakeLine(bytes, count);
    if (position == -1)
        lines.push_back(line);
    else
        lines.insert(lines.begin() + position, line);
}

void CTextBuffer::AppendToLine(int lineIndex, const char* bytes, int count) {
    assert(lineIndex >= 0 && lineIndex < LineCount() && count >= 0);
    if (count == 0) return;
    TextLine& line = lines[std::size_t(lineIndex)];
    if (line.length + count > line.capacity) {
        int capacity = CapacityFor(line.length + count);
        line.text = allocator->Grow(line.text, line.capacity, capacity, line.length);
        line.capacity = capacity;
    }
    std::memcpy(line.text + line.length, bytes, std::size_t(count));
    line.length += count;
}

bool CTextBuffer::InitEmpty(LineEnding style) {
    // Callers clear the buffer first; lines kept before the new one need a break.
    lineBreakStyle = LineBreakOf(style);
    if (!lines.empty()) lines.back().lineBreak = lineBreakStyle;
    InsertLineRecord(nullptr, 0, -1);
    encoding = TextEncoding::Utf8;
    readOnly = false;
    modified = false;
    undoPosition = 0;
    savePoint = 0;
    inGroup = false;
    groupStartPending = false;
    undoLimit = kUndoLimit;
    NotifyViews(nullptr, nullptr, UF_RESET, -1);
    return true;
}

void CTextBuffer::ClearAll() {
    // Chunked blocks go back all at once; only blocks of long lines are freed singly,
    // so clearing a large file stays linear and cheap.
    for (TextLine& line : lines) {
        if (LineAllocator::IsLarge(line.capacity)) ReleaseLine(line);
    }
    allocator->ReleaseAll();
    std::vector<TextLine>().swap(lines);
    std::vector<UndoEntry>().swap(undoEntries);
}

void CTextBuffer::RangeText(int startLine, int startChar, int endLine, int endChar,
                            std::string& out) const {
    JoinRange(startLine, startChar, endLine, endChar, out, nullptr);
}

void CTextBuffer::JoinRange(int startLine, int startChar, int endLine, int endChar,
                            std::string& out, std::vector<std::size_t>* loneCrs) const {
    assert(IsRange(startLine, startChar, endLine, endChar));
    out.clear();
    if (startLine == endLine) {
        const TextLine& line = lines[std::size_t(startLine)];
        if (endChar > startChar)
            out.assign(line.text + startChar, std::size_t(endChar - startChar));
        return;
    }
    std::size_t size = 0;
    for (int i = startLine; i <= endLine; ++i)
        size += std::size_t(lines[std::size_t(i)].length) + 2;
    out.reserve(size);

    auto appendBreak = [&](int i) {
        const TextLine& line = lines[std::size_t(i)];
        assert(line.lineBreak != LineBreak::None);
        // A lone CR straight before the LF of an empty line that the range holds whole.
        if (loneCrs && line.lineBreak == LineBreak::Cr && i + 1 < endLine) {
            const TextLine& next = lines[std::size_t(i) + 1];
            if (next.length == 0 && next.lineBreak == LineBreak::Lf) loneCrs->push_back(out.size());
        }
        out.append(LineBreakBytes(line.lineBreak));
    };
    const TextLine& first = lines[std::size_t(startLine)];
    out.append(first.text + startChar, std::size_t(first.length - startChar));
    appendBreak(startLine);
    for (int i = startLine + 1; i < endLine; ++i) {
        const TextLine& line = lines[std::size_t(i)];
        out.append(line.text, std::size_t(line.length));
        appendBreak(i);
    }
    out.append(lines[std::size_t(endLine)].text, std::size_t(endChar));
}

void CTextBuffer::LoadWholeText(CBufferView* source, std::string_view text) {
    ClearAll();
    InitEmpty(LE_UNIX);
    // A loaded text is the base of the history, not a step in it: undoing it would empty
    // the document, and nothing would be left to save but an empty file.
    text = UpToNul(text);
    int endLine = 0;
    int endChar = 0;
    LineBreakTally tally;
    InsertText(source, 0, 0, text, endLine, endChar, nullptr, &tally);
    lineBreakStyle = tally.Style();
    encoding = DocumentEncoding(text);
    undoPosition = 0;
    savePoint = 0;
    SetTextModified(false);
}

std::string CTextBuffer::GetWholeText() const {
    std::string text;
    if (lines.empty() || (lines.size() == 1 && lines[0].length == 0)) return text;
    int last = LineCount() - 1;
    RangeText(0, 0, last, lines[std::size_t(last)].length, text);
    return text;
}
