#include "editor/document_coloring.h"

#include <algorithm>

#include "editor/text_buffer.h"

std::shared_ptr<CDocumentColoring> CDocumentColoring::Share(
    CTextBuffer& buffer, std::shared_ptr<CLineColoring> coloring) {
    auto& states = buffer.Colorings();
    for (const auto& weak : states) {
        std::shared_ptr<CDocumentColoring> state = weak.lock();
        if (state && state->coloring->ParsesLike(*coloring)) return state;
    }
    auto state = std::make_shared<CDocumentColoring>(buffer, std::move(coloring));
    std::erase_if(states, [](const auto& weak) { return weak.expired(); });
    states.push_back(state);
    return state;
}

CDocumentColoring::CDocumentColoring(CTextBuffer& buffer, std::shared_ptr<CLineColoring> coloring)
    : buffer(buffer), coloring(std::move(coloring)) {
    buffer.AttachView(this);
}

CDocumentColoring::~CDocumentColoring() { buffer.DetachView(this); }

// A buffer that has not been initialised yet has no lines; it shows as one empty line.
int CDocumentColoring::LineCount() const { return std::max(buffer.LineCount(), 1); }

int CDocumentColoring::LineLength(int line) const {
    return line < buffer.LineCount() ? buffer.LineLength(line) : 0;
}

const char* CDocumentColoring::LineText(int line) const {
    return line < buffer.LineCount() ? buffer.LineText(line) : nullptr;
}

void CDocumentColoring::EnsureEntries() {
    // Sized with the text and kept in step by the notices; it grows here only if the
    // line count got ahead of it, so that no entry beyond it is ever touched.
    std::size_t count = std::size_t(LineCount());
    if (cookies.size() >= count) return;
    cookies.resize(count);
    drawn.resize(count);
}

std::uint32_t CDocumentColoring::Parse(std::uint32_t cookie, int line, CharSpan shown,
                                       bool cookieWanted, TextBlock* out, int& count) {
    CLineColoring::Line request{LineText(line), LineLength(line), line, shown, cookieWanted};
    return coloring->ColorizeLine(cookie, request, out, count);
}

std::uint32_t CDocumentColoring::EndCookie(int line) {
    EnsureEntries();
    if (line < 0) return 0;
    if (line < known) return cookies[std::size_t(line)];
    int count = 0;
    int entries = int(cookies.size());
    for (int i = known; i <= line && i < entries; ++i) {
        std::uint32_t before = i == 0 ? 0 : cookies[std::size_t(i - 1)];
        cookies[std::size_t(i)] = Parse(before, i, CharSpan{}, true, nullptr, count);
        drawn[std::size_t(i)] = false;
        known = i + 1;
    }
    return line < known ? cookies[std::size_t(line)] : 0;
}

std::uint32_t CDocumentColoring::ParseToDraw(int line, CharSpan shown, bool cookieWanted,
                                             int& count) {
    std::uint32_t before = EndCookie(line - 1);
    std::size_t room = std::size_t(LineLength(line)) * 3;
    if (blockRoom < room) {
        blocks = std::make_unique_for_overwrite<TextBlock[]>(room);
        blockRoom = room;
    }
    count = 0;
    std::uint32_t after = Parse(before, line, shown, cookieWanted, blocks.get(), count);
    count = std::clamp(count, 0, int(room));
    return after;
}

int CDocumentColoring::ParseForDrawing(int line, CharSpan shown) {
    EnsureEntries();
    // A line drawn before, from the same cookie, ends in the state it ended in then.
    bool knownDrawn = line < known && drawn[std::size_t(line)];
    int count = 0;
    std::uint32_t after = ParseToDraw(line, shown, !knownDrawn, count);
    // The drawn line's entry is refreshed with what this pass returned.
    if (!knownDrawn && line < int(cookies.size()) && line <= known) StoreDrawnCookie(line, after);
    return count;
}

void CDocumentColoring::RefreshDrawn(int line) {
    // An empty line parses nothing, and a cookie the drawing pass gave from the entry
    // before it would only be stored again.
    if (LineLength(line) == 0) return;
    if (line < known && drawn[std::size_t(line)]) return;
    ParseForDrawing(line, CharSpan{0, 0});
}

bool CDocumentColoring::KeepsDrawnCookie(int line) {
    if (line < 0 || line >= known || !drawn[std::size_t(line)]) return false;
    // An empty line is never parsed for drawing; its entry comes from the cookie pass.
    if (LineLength(line) == 0) return false;
    int count = 0;
    return ParseToDraw(line, CharSpan{0, 0}, true, count) == cookies[std::size_t(line)];
}

void CDocumentColoring::StoreDrawnCookie(int line, std::uint32_t cookie) {
    // A new value for this line changes what the drawing pass gives for the next one.
    if (line + 1 < known && cookies[std::size_t(line)] != cookie)
        drawn[std::size_t(line + 1)] = false;
    cookies[std::size_t(line)] = cookie;
    drawn[std::size_t(line)] = true;
    known = std::max(known, line + 1);
}

void CDocumentColoring::OnBufferChanged(CBufferView*, const CPositionUpdate* adjust,
                                        std::uint32_t flags, int line) {
    // What the parser remembers follows the text first: the check below parses the line.
    coloring->OnTextChanged(adjust, flags, line);
    keptBelow = false;
    if (flags & UF_RESET) {
        std::vector<std::uint32_t>().swap(cookies);
        std::vector<bool>().swap(drawn);
        known = 0;
        return;
    }
    if (flags & UF_SINGLELINE) {
        // The parse state may change for every line after this one; but typing seldom
        // changes the state a line ends in, and while it stays the lines below keep
        // their colours. A change of flags alone leaves the text as it was.
        keptBelow = (flags & UF_FLAGSONLY) || KeepsDrawnCookie(line);
        if (!keptBelow) ForgetFrom(line);
        return;
    }
    // Lines were added or removed from `line` on.
    if (line == -1) line = 0;
    if (!cookies.empty()) {
        std::size_t count = std::size_t(LineCount());
        cookies.resize(count);
        drawn.resize(count);
        known = std::min(known, int(count));
    }
    ForgetFrom(line);
}
