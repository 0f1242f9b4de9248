#include "html/view_html_src.h"

#include <memory>
#include <utility>

#include "editor/text/tab_columns.h"
#include "editor/text/text_buffer.h"
#include "html/html_coloring.h"
#include "html/open_element.h"
#include "options/syntax_settings.h"
#include "res/command_ids.h"

// The settings keep the widths the views take.
static_assert(SyntaxSettings::kMinTabWidth == tab_columns::kMinTabWidth &&
              SyntaxSettings::kMaxTabWidth == tab_columns::kMaxTabWidth &&
              SyntaxSettings::kDefaultTabWidth == tab_columns::kDefaultTabWidth);

namespace {
// Where a context menu asked for from the keyboard opens, from the client's corner.
constexpr int kKeyboardMenuOffset = 5;
}  // namespace

CViewHTMLSrc::CViewHTMLSrc(WindowHost& host, const SyntaxSettings& settings,
                           CTextBuffer* documentBuffer)
    : CEditView(host), settings(settings), documentBuffer(documentBuffer) {
    ApplyColoring();
    search.Attach(*this);
}

void CViewHTMLSrc::ApplyColoring() {
    styleAndScript = settings.editing.styleAndScript;
    auto coloring = std::make_shared<CHtmlColoring>(settings);
    coloring->SetStyleAndScript(styleAndScript);
    // The cookies found by the old colouring are dropped with it.
    SetLineColoring(std::move(coloring));
}

void CViewHTMLSrc::OnInitialUpdate() {
    // A view's first update comes before it attaches to its buffer, as for every view.
    OnUpdate();
    CEditView::OnInitialUpdate();
}

void CViewHTMLSrc::OnUpdate() {
    if (styleAndScript != settings.editing.styleAndScript) ApplyColoring();
    ApplyFont(settings.editorFont);
    SetTabSize(settings.editing.tabWidth);
    host.InvalidateRect(nullptr, true);
}

COLORREF CViewHTMLSrc::ColorOf(int colorIndex) const { return settings.GetTextColor(colorIndex); }

COLORREF CViewHTMLSrc::BackColorOf(int colorIndex) const {
    return settings.GetBackColor(colorIndex);
}

bool CViewHTMLSrc::IsItalicIndex(int colorIndex) const { return settings.IsItalic(colorIndex); }

bool CViewHTMLSrc::IsBoldIndex(int colorIndex) const { return settings.IsBold(colorIndex); }

std::string CViewHTMLSrc::GetWholeText() const {
    std::string text;
    int count = ViewLineCount();
    if (count == 0 || (count == 1 && ViewLineLength(0) == 0)) return text;
    int last = count - 1;
    CopyRangeText(CPoint(0, 0), CPoint(ViewLineLength(last), last), text);
    return text;
}

bool CViewHTMLSrc::SetWholeText(std::string_view text) {
    // A document may load its file before the view has attached to the buffer.
    CTextBuffer* target = Buffer() ? Buffer() : DefaultBuffer();
    if (!target) return false;
    target->LoadWholeText(this, text);
    return true;
}

bool CViewHTMLSrc::OnContextMenu(CPoint clientPoint, bool fromKeyboard) {
    if (fromKeyboard) {
        CRect client = host.GetClientRect();
        clientPoint = CPoint(client.left + kKeyboardMenuOffset, client.top + kKeyboardMenuOffset);
    }
    // The menu's own loop takes the right button's release.
    rightButtonDown = false;
    int command = host.TrackPopupMenu(IDR_SOURCE_CONTEXT_MENU, clientPoint);
    if (command == 0) return true;
    // The menu shows every item enabled; a command that is not possible now does nothing.
    Commands().CarryOut(command);
    return true;
}

bool CViewHTMLSrc::ShowsLineNumbers() const { return settings.showLineNumbers; }

bool CViewHTMLSrc::KeepsIndentation() const { return settings.editing.keepIndentation; }

bool CViewHTMLSrc::TabInsertsSpaces() const { return settings.editing.tabInsertsSpaces; }

void CViewHTMLSrc::OnChar(char32_t ch) {
    if (ch == U'/' && settings.editing.closeElements && Buffer() && !HasSelection() &&
        !IsOverwriteMode()) {
        const CPoint at = CursorPos();
        if (at.x > 0 && ViewLineText(at.y)[at.x - 1] == '<') {
            // The name is ASCII: the finder takes only letters, digits and - : _.
            const std::string name = OpenElementBefore(*Buffer(), CPoint(at.x - 1, at.y));
            if (!name.empty()) {
                std::u32string closing = U"/";
                for (char c : name) closing += char32_t(static_cast<unsigned char>(c));
                closing += U'>';
                OnComposedText(closing);
                return;
            }
        }
    }
    CEditView::OnChar(ch);
}

void CViewHTMLSrc::CaretPlaced() {
    TagPair next;
    const auto known = [this](std::string_view name) {
        return settings.IsTag(name.data(), int(name.size()));
    };
    const bool found = settings.editing.matchTags && Buffer() &&
                       MatchingTagAt(*Buffer(), CursorPos(), next, 10000, known) &&
                       next.partnerLine >= 0;
    if (!found) next = TagPair{};
    const auto same = [](const TagPair& a, const TagPair& b) {
        return a.line == b.line && a.begin == b.begin && a.end == b.end &&
               a.partnerLine == b.partnerLine && a.partnerBegin == b.partnerBegin;
    };
    if (same(next, marked)) return;
    // The rows that lose their mark and those that get one are drawn again.
    for (const TagPair* pair : {&marked, &next}) {
        if (pair->partnerLine < 0) continue;
        if (pair->line < ViewLineCount()) InvalidateLineSpan(pair->line, pair->line);
        if (pair->partnerLine < ViewLineCount())
            InvalidateLineSpan(pair->partnerLine, pair->partnerLine);
    }
    marked = next;
}

int CViewHTMLSrc::MarkedSpans(int line, CharSpan* spans, int max) {
    if (marked.partnerLine < 0 || max < 2) return 0;
    int count = 0;
    if (marked.line == line) spans[count++] = CharSpan{marked.begin, marked.end};
    if (marked.partnerLine == line)
        spans[count++] = CharSpan{marked.partnerBegin, marked.partnerEnd};
    if (count == 2 && spans[0].begin > spans[1].begin) std::swap(spans[0], spans[1]);
    return count;
}
