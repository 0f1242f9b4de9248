/*
 * Runs a Replace dialog over an edit view, searching downward only and changing text through the
 * view's buffer. A step search keeps its place in foundPos while found is set; otherwise it starts
 * at currentPos, which goes back to the top of the range when a search runs out. The range is
 * either the whole text or the opening selection, whose two ends follow buffer changes because the
 * model attaches itself to the buffer as a view. Finish must be called for the selection to come
 * back and the fields to be stored; the destructor only detaches.
 */
#include "editor/search/replace_dialog_model.h"

#include <vector>

#include "editor/edit/edit_view.h"
#include "editor/search/find_dialog_model.h"
#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"
#include "editor/search/text_search.h"
#include "platform/profile.h"

namespace {
constexpr char kSection[] = "Editor\\Replace";
constexpr char kMatchCase[] = "MatchCase";
constexpr char kWholeWord[] = "WholeWord";
constexpr char kFindWhat[] = "FindWhat";
constexpr char kReplaceWith[] = "ReplaceWith";

bool HoldsBreakOrNul(std::string_view text) {
    // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
    // end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::uint32_t FlagsOf(const ReplaceFields& fields) {
    return (fields.matchCase ? SF_MATCHCASE : 0u) | (fields.wholeWord ? SF_WHOLEWORD : 0u);
}

}  // namespace

bool ReplaceSelection(CEditView& view, std::string_view text) {
    CTextBuffer* buffer = view.Buffer();
    if (!buffer || !view.HasSelection()) return false;
    CPoint start, end;
    view.SelectionBounds(start, end);
    CPoint newEnd;
    // Text without a break stays on one line, so the new end is plain arithmetic: 5 bytes put in
    // at column 4 end at column 9. Otherwise InsertString reports where the text ended.
    if (start.y == end.y && !HoldsBreakOrNul(text)) {
        if (!buffer->ReplaceOccurrences(&view, {start}, end.x - start.x, text)) return false;
        newEnd = CPoint(start.x + int(text.size()), start.y);
    } else {
        buffer->OpenUndoGroup(false);
        bool done = buffer->DeleteRange(&view, start.y, start.x, end.y, end.x) &&
                    buffer->InsertString(&view, start.y, start.x, text, newEnd.y, newEnd.x);
        buffer->CloseUndoGroup();
        if (!done) return false;
    }
    SelectAndShow(view, start, newEnd);
    return true;
}

CReplaceDialogModel::CReplaceDialogModel(CEditView& view, Profile* profile)
    : view(view), buffer(view.Buffer()), profile(profile) {
    if (profile) {
        fields.matchCase = profile->GetInt(kSection, kMatchCase, 0) != 0;
        fields.wholeWord = profile->GetInt(kSection, kWholeWord, 0) != 0;
        fields.findText = profile->GetString(kSection, kFindWhat, "");
        fields.replaceText = profile->GetString(kSection, kReplaceWith, "");
    }
    if (view.HasSelection()) {
        view.SelectionBounds(blockBegin, blockEnd);
        currentPos = blockBegin;
        // Any opening selection, even within one line, makes the selection the initial scope.
        fields.scope = ReplaceFields::Selection;
        fields.selectionAllowed = true;
    } else {
        currentPos = view.CursorPos();
        fields.scope = ReplaceFields::WholeFile;
    }
    if (buffer) buffer->AttachView(this);
}

CReplaceDialogModel::~CReplaceDialogModel() {
    if (buffer) buffer->DetachView(this);
}

// Only the block's ends are adjusted here; foundPos is moved on by Replace itself. After a reset
// the old positions mean nothing, so the selection scope is withdrawn too.
void CReplaceDialogModel::OnBufferChanged(CBufferView*, const CPositionUpdate* adjust,
                                          std::uint32_t flags, int) {
    if (flags & UF_RESET) {
        fields.selectionAllowed = false;
        fields.scope = ReplaceFields::WholeFile;
        found = false;
        foundPos = currentPos = blockBegin = blockEnd = CPoint(0, 0);
        return;
    }
    if (!adjust) return;
    adjust->AdjustPoint(blockBegin);
    adjust->AdjustPoint(blockEnd);
}

bool CReplaceDialogModel::Searchable() const {
    // An empty replacement passes, and replacing then deletes the match.
    return buffer && !fields.findText.empty() && !HoldsBreakOrNul(fields.findText) &&
           !HoldsBreakOrNul(fields.replaceText);
}

CPoint CReplaceDialogModel::RangeBegin() const {
    return InSelection() && fields.selectionAllowed ? blockBegin : CPoint(0, 0);
}

// Searches from foundPos without wrapping and overwrites it with the match. In the selection scope
// a match running past blockEnd is refused. After a miss found is false and currentPos is the
// range's top, so the next press starts over from there.
ReplaceDialogDriver::Result CReplaceDialogModel::NextOccurrence() {
    const ViewSearchLines lines(view);
    const std::uint32_t flags = FlagsOf(fields);
    found = InSelection() && fields.selectionAllowed
                ? LocateTextInRange(lines, fields.findText, foundPos, blockBegin, blockEnd,
                                    flags | SF_WHOLLYINRANGE, false, foundPos)
                : LocateText(lines, fields.findText, foundPos, flags, false, foundPos);
    if (found) {
        SelectFoundText(view, foundPos, int(fields.findText.size()));
        return Result::Found;
    }
    currentPos = RangeBegin();
    return Result::NotFound;
}

ReplaceDialogDriver::Result CReplaceDialogModel::FindNext() {
    if (!Searchable()) return Result::NotFound;
    if (found)
        ++foundPos.x;  // so that overlapping occurrences are found
    else
        foundPos = currentPos;
    return NextOccurrence();
}

ReplaceDialogDriver::Result CReplaceDialogModel::Replace() {
    if (!Searchable() || !view.QueryEditable()) return Result::NotFound;
    // With no current match, the first press only finds and selects one; the next press replaces
    // it.
    if (!found) {
        foundPos = currentPos;
        return NextOccurrence();
    }
    if (!ReplaceSelection(view, fields.replaceText)) {
        found = false;
        return Result::NotFound;
    }
    // The next search starts after the inserted text, so a replacement that holds the
    // searched text is not found again.
    foundPos.x += int(fields.replaceText.size());
    return NextOccurrence();
}

int CReplaceDialogModel::ReplaceAll() {
    found = false;
    if (!Searchable() || !view.QueryEditable()) return 0;
    const ViewSearchLines lines(view);
    const TextMatcher matcher(fields.findText, FlagsOf(fields));
    const bool inSelection = InSelection() && fields.selectionAllowed;
    const int lastLine = lines.LineCount() - 1;
    const CPoint end = inSelection ? blockEnd : CPoint(int(lines.Line(lastLine).size()), lastLine);
    std::vector<CPoint> at = FindAllInRange(lines, matcher, RangeBegin(), end);
    const int count = int(at.size());
    if (count == 0) {
        currentPos = RangeBegin();
        return 0;
    }
    // Copied now because the list is moved into the buffer call below.
    const CPoint last = at.back();
    int before = 0;  // occurrences before the last one on its line
    for (auto it = at.rbegin() + 1; it != at.rend() && it->y == last.y; ++it) ++before;
    const int delta = int(fields.replaceText.size()) - int(matcher.Length());
    if (!buffer->ReplaceOccurrences(&view, std::move(at), int(matcher.Length()),
                                    fields.replaceText))
        return 0;
    // The last replacement is left selected; the next search starts at the range's top.
    const int newLength = int(fields.replaceText.size());
    // Earlier replacements on the same line shift the last one. Turning "cat cat cat" into "horse
    // horse horse" gives delta 2 and before 2, so the last match moves from column 8 to 12.
    const CPoint newStart(last.x + before * delta, last.y);
    SelectAndShow(view, newStart, CPoint(newStart.x + newLength, last.y));
    currentPos = RangeBegin();
    return count;
}

bool CReplaceDialogModel::EncodeText(std::u16string_view text, std::string& bytes) const {
    return EncodeSearchText(view, text, bytes);
}

std::u16string CReplaceDialogModel::DecodeText(std::string_view bytes) const {
    return DecodeSearchText(view, bytes);
}

void CReplaceDialogModel::Finish() {
    // Done whichever scope was in use, but not after a reset, when the block no longer marks any
    // text.
    if (fields.selectionAllowed) {
        view.SelectRange(blockBegin, blockEnd);
        view.RefreshCaret();
    }
    if (!profile) return;
    profile->WriteInt(kSection, kMatchCase, fields.matchCase ? 1 : 0);
    profile->WriteInt(kSection, kWholeWord, fields.wholeWord ? 1 : 0);
    profile->WriteString(kSection, kFindWhat, fields.findText);
    profile->WriteString(kSection, kReplaceWith, fields.replaceText);
}
