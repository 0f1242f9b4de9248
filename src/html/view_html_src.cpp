#include "html/view_html_src.h"

#include "editor/position_update.h"
#include "editor/text_buffer.h"
#include "html/html_parser.h"
#include "options/syntax_settings.h"
#include "res/command_ids.h"

namespace {
// Where a context menu asked for from the keyboard opens, from the client's corner.
constexpr int kKeyboardMenuOffset = 5;
}  // namespace

CViewHTMLSrc::CViewHTMLSrc(WindowHost& host, const SyntaxSettings& settings,
                           CTextBuffer* documentBuffer)
    : CEditView(host), settings(settings), documentBuffer(documentBuffer) {}

void CViewHTMLSrc::OnInitialUpdate() {
    // A view's first update comes before it attaches to its buffer, as for every view.
    OnUpdate();
    CEditView::OnInitialUpdate();
}

void CViewHTMLSrc::OnUpdate() {
    ApplyFont(settings.editorFont);
    host.InvalidateRect(nullptr, true);
}

COLORREF CViewHTMLSrc::ColorOf(int colorIndex) const { return settings.GetTextColor(colorIndex); }

COLORREF CViewHTMLSrc::BackColorOf(int colorIndex) const {
    return settings.GetBackColor(colorIndex);
}

bool CViewHTMLSrc::IsItalicIndex(int colorIndex) const { return settings.IsItalic(colorIndex); }

bool CViewHTMLSrc::IsBoldIndex(int colorIndex) const { return settings.IsBold(colorIndex); }

std::uint32_t CViewHTMLSrc::ColorizeLine(std::uint32_t cookie, int line, TextBlock* blocks,
                                         int& count) {
    int length = ViewLineLength(line);
    HtmlLineMemo* memo = nullptr;
    if (blocks && length >= kMemoLineLength) {
        if (memos.size() >= kMaxMemos && !memos.count(line)) memos.clear();
        auto& both = memos[line];
        // The older one is given up for a new start state (the parser may find it holds).
        if (!both[0].StartsFrom(cookie)) std::swap(both[0], both[1]);
        memo = &both[0];
    }
    return ColorizeHtmlSpan(cookie, ViewLineText(line), length, blocks, count, settings,
                            DrawnChars().begin, DrawnChars().end, memo, DrawnCookieWanted());
}

void CViewHTMLSrc::OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust,
                                   std::uint32_t flags, int line) {
    // The memos follow the text first: the view's own handling parses the changed line.
    if (flags & UF_RESET) {
        memos.clear();
    } else if ((flags & UF_SINGLELINE) && (flags & UF_FLAGSONLY)) {
        // Only the line's flags changed.
    } else if (flags & UF_SINGLELINE) {
        auto it = memos.find(line);
        if (it != memos.end()) {
            auto* insert = dynamic_cast<const CInsertPositionUpdate*>(adjust);
            auto* remove = dynamic_cast<const CDeletePositionUpdate*>(adjust);
            for (HtmlLineMemo& memo : it->second) {
                if (insert && insert->start.y == line && insert->end.y == line)
                    memo.Edited(insert->start.x, 0, insert->end.x - insert->start.x);
                else if (remove && remove->start.y == line && remove->end.y == line)
                    memo.Edited(remove->start.x, remove->end.x - remove->start.x, 0);
                else
                    memo.Clear();
            }
        }
    } else {
        // Lines were added or removed from `line` on: those below have other numbers now.
        std::erase_if(memos, [&](const auto& entry) { return line < 0 || entry.first >= line; });
    }
    CEditView::OnBufferChanged(source, adjust, flags, line);
}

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
    CTextBuffer* target = buffer ? buffer : DefaultBuffer();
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
    bool enabled = true;
    if (OnUpdateCommand(command, enabled) && !enabled) return true;
    OnCommand(command);
    return true;
}
