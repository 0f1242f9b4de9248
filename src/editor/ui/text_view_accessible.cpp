/*
 * Presents the source view to assistive technology through Qt's accessibility interfaces. Install
 * registers a factory that wraps a TextViewWidget, and Qt then calls the methods here with
 * character offsets. The usual path turns an offset into a line and column with the widget's
 * CharOffsets, asks the view or changes it, and turns positions back into offsets. In a CPoint, x
 * is the column and y the line. The view can be absent, so methods fetch it afresh and give an
 * empty answer or do nothing without one.
 */
#include "editor/ui/text_view_accessible.h"

#include <QAccessible>
#include <algorithm>
#include <string>

#include "editor/edit/edit_view.h"
#include "editor/text/text_buffer.h"
#include "editor/ui/text_view_widget.h"
#include "editor/view/char_offsets.h"
#include "editor/view/text_view.h"

namespace {
// The cast decides, not the class name, so classes derived from TextViewWidget are served too.
// Null tells Qt that this factory does not handle the object. Qt keeps and later deletes the
// interface returned here.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    (void)className;
    if (auto* widget = qobject_cast<TextViewWidget*>(object)) return new TextViewAccessible(widget);
    return nullptr;
}

// In UTF-16 units; a text of exactly this length, 65,536, is still given whole.
constexpr int kWholeValueChars = 64 * 1024;

}  // namespace

// The role is editable text even when the document is read-only; state() reports that difference.
TextViewAccessible::TextViewAccessible(TextViewWidget* widget)
    : QAccessibleWidget(widget, QAccessible::EditableText) {}

void TextViewAccessible::Install() {
    // The initialiser of a local static runs once, so further calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

TextViewWidget* TextViewAccessible::Widget() const {
    // Holds because the constructor accepts nothing but a TextViewWidget.
    return static_cast<TextViewWidget*>(widget());
}

void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    // With several bases, each interface sits at its own address inside the object. The cast must
    // come before the conversion to void*, because the caller turns the pointer straight back into
    // the interface it asked for.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextViewAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    const CTextView* view = Widget()->View();
    // Editable needs all three: an edit view, a buffer, and a buffer that is not read-only. A
    // missing view fails the cast and so counts as read-only.
    const bool readOnly = !dynamic_cast<const CEditView*>(view) || !view->Buffer() ||
                          view->Buffer()->IsReadOnly();
    s.editable = !readOnly;
    s.readOnly = readOnly;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

QString TextViewAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        const QString name = Widget()->accessibleName();
        return name.isEmpty() ? QStringLiteral("HTML Source") : name;
    }
    // The value is the whole text while that is small; a large one is the text
    // interface's to give, by parts, not every property read's.
    if (t == QAccessible::Value) {
        const int count = characterCount();
        return count <= kWholeValueChars ? text(0, count)
                                         : QString();
    }
    return QAccessibleWidget::text(t);
}

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    CTextView* view = Widget()->View();
    // Index 0 is the only selection there is; for another index, or with nothing selected, both
    // offsets stay 0.
    if (selectionIndex != 0 || !view || !view->HasSelection()) return;
    CPoint start, end;
    view->SelectionBounds(start, end);
    *startOffset = IntOffset(Widget()->CharOffsets().OffsetOf(start));
    *endOffset = IntOffset(Widget()->CharOffsets().OffsetOf(end));
}

int TextViewAccessible::selectionCount() const {
    CTextView* view = Widget()->View();
    return view && view->HasSelection() ? 1 : 0;
}

// There is a single selection, so adding one replaces the current one.
void TextViewAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex) {
    CTextView* view = Widget()->View();
    if (selectionIndex != 0 || !view) return;
    // Collapses the selection onto the caret, which stays where it is.
    const CPoint at = view->CursorPos();
    view->SelectRange(at, at);
    view->PlaceAnchor(at);
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    CTextView* view = Widget()->View();
    if (selectionIndex != 0 || !view) return;
    CCharOffsets& offsets = Widget()->CharOffsets();
    const CPoint start = offsets.PointAt(startOffset);
    const CPoint end = offsets.PointAt(endOffset);
    // The anchor goes to the start and the caret to the end, and it is the caret's end that is
    // scrolled into view.
    view->PlaceAnchor(start);
    view->PlaceCursor(end);
    view->SelectRange(start, end);
    view->ScrollIntoView(end);
}

int TextViewAccessible::cursorPosition() const {
    CTextView* view = Widget()->View();
    return view ? IntOffset(Widget()->CharOffsets().OffsetOf(view->CursorPos())) : 0;
}

void TextViewAccessible::setCursorPosition(int position) {
    CTextView* view = Widget()->View();
    if (!view) return;
    const CPoint at = Widget()->CharOffsets().PointAt(position);
    view->PlaceCursor(at);
    view->SelectRange(at, at);
    view->PlaceAnchor(at);
    view->ScrollIntoView(at);
}

QString TextViewAccessible::text(int startOffset, int endOffset) const {
    CTextView* view = Widget()->View();
    if (!view || !view->Buffer() || endOffset <= startOffset) return {};
    CCharOffsets& offsets = Widget()->CharOffsets();
    const CPoint start = offsets.PointAt(startOffset);
    const CPoint end = offsets.PointAt(endOffset);
    std::string bytes;
    view->CopyRangeText(start, end, bytes);
    // Breaks as one LF each, as they are counted.
    return QString::fromStdU16String(view->ToUnicodeText(bytes));
}

// Clamps the offset and writes both outputs before any early return, so callers get a valid,
// possibly empty, range. Ranges are half-open. In "ab\ncd", offset 1 gives 0 to 3 as a line, its
// break included, and offset 2, the break, gives 2 to 3 as a character.
void TextViewAccessible::UnitAt(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                int* end) const {
    CTextView* view = Widget()->View();
    CCharOffsets& offsets = Widget()->CharOffsets();
    const int count = characterCount();
    *start = *end = std::clamp(offset, 0, count);
    if (!view || !view->Buffer() || count == 0) return;
    const CPoint at = offsets.PointAt(*start);
    switch (boundary) {
        case QAccessible::CharBoundary: {
            if (*start >= count) return;
            const int length = view->ViewLineLength(at.y);
            // At the end of a line the character is the break itself, which runs to column 0 of
            // the next line.
            const CPoint next = at.x < length ? CPoint(view->NextCharPos(at.y, at.x), at.y)
                                              : CPoint(0, at.y + 1);
            *start = IntOffset(offsets.OffsetOf(at));
            *end = next.y < view->ViewLineCount() ? IntOffset(offsets.OffsetOf(next)) : count;
            return;
        }
        case QAccessible::WordBoundary: {
            const int from = IntOffset(offsets.OffsetOf(view->WordStartAt(at)));
            const int to = IntOffset(offsets.OffsetOf(view->WordEndAt(at)));
            // Outside a word (a blank, a sign, a break): that one character.
            if (from <= *start && *start < to) {
                *start = from;
                *end = to;
            } else {
                // The offset is passed by value, so the call may write through start. The
                // character case does not recurse, so this goes one level deep.
                UnitAt(*start, QAccessible::CharBoundary, start, end);
            }
            return;
        }
        case QAccessible::NoBoundary:
            *start = 0;
            *end = count;
            return;
        default: {  // lines, and sentences and paragraphs as lines
            *start = IntOffset(offsets.OffsetOf(CPoint(0, at.y)));
            *end = at.y + 1 < view->ViewLineCount() ? IntOffset(offsets.OffsetOf(CPoint(0, at.y + 1)))
                                                    : count;
            return;
        }
    }
}

QString TextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    UnitAt(offset, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString TextViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    int start = 0, end = 0;
    // Finds the unit holding the offset, then the one holding the character just before it. In "ab
    // cd" by word, offset 4 lies in 3 to 5, so the answer is the blank at 2 to 3. When the first
    // unit starts at 0, nothing precedes it and the range is empty.
    UnitAt(offset, boundaryType, &start, &end);
    *startOffset = *endOffset = start;
    if (start == 0) return {};
    UnitAt(start - 1, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString TextViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    int start = 0, end = 0;
    // Mirrors textBeforeOffset: the end of one unit is the first offset of the next. In "ab cd" by
    // word, offset 0 gives 0 to 2, so the answer is the blank at 2 to 3.
    UnitAt(offset, boundaryType, &start, &end);
    *startOffset = *endOffset = end;
    if (end >= characterCount()) return {};
    UnitAt(end, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

int TextViewAccessible::characterCount() const {
    return IntOffset(Widget()->CharOffsets().Count());
}

QRect TextViewAccessible::characterRect(int offset) const {
    CTextView* view = Widget()->View();
    if (!view) return {};
    const CPoint at = Widget()->CharOffsets().PointAt(offset);
    const CPoint p = view->TextToPoint(at);
    // The view works in viewport pixels, while Qt expects screen coordinates. The size is the
    // view's character cell, not a measurement of this character.
    const QPoint global = Widget()->viewport()->mapToGlobal(QPoint(p.x, p.y));
    return QRect(global, QSize(view->CharWidth(), view->LineHeight()));
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const {
    CTextView* view = Widget()->View();
    if (!view) return -1;
    const QPoint local = Widget()->viewport()->mapFromGlobal(point);
    // A point outside the viewport is over no text, so it gives -1 instead of the nearest
    // position.
    if (!Widget()->viewport()->rect().contains(local)) return -1;
    return IntOffset(Widget()->CharOffsets().OffsetOf(view->PointToText(CPoint(local.x(), local.y()))));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
    CTextView* view = Widget()->View();
    if (!view) return;
    // The end is scrolled to first and the start last, so the start wins when both do not fit.
    view->ScrollIntoView(Widget()->CharOffsets().PointAt(endIndex));
    view->ScrollIntoView(Widget()->CharOffsets().PointAt(startIndex));
}

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset + 1;
    return {};
}

void TextViewAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void TextViewAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

// Deletion and insertion both come through here: insertText passes an empty range, deleteText an
// empty string. Offsets may come in either order.
void TextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    auto* view = dynamic_cast<CEditView*>(Widget()->View());
    if (!view || !view->Buffer() || !view->QueryEditable()) return;
    CCharOffsets& offsets = Widget()->CharOffsets();
    const CPoint start = offsets.PointAt(std::min(startOffset, endOffset));
    const CPoint end = offsets.PointAt(std::max(startOffset, endOffset));
    std::string bytes;
    // The conversion comes before the undo group opens, so a failure leaves the document and its
    // undo history untouched.
    if (!view->PastedText(text.toStdU16String(), "text", bytes)) return;
    CTextBuffer& buffer = *view->Buffer();
    // One group makes the deletion and the insertion a single undo step; nothing below returns
    // before it is closed.
    buffer.OpenUndoGroup(false);
    if (start != end) buffer.DeleteRange(view, start.y, start.x, end.y, end.x);
    // Without an insertion the caret lands at the start of the range; otherwise InsertString moves
    // these to the end of the new text.
    int endLine = start.y;
    int endChar = start.x;
    if (!bytes.empty()) buffer.InsertString(view, start.y, start.x, bytes, endLine, endChar);
    view->CollapseAt(CPoint(endChar, endLine));
    buffer.CloseUndoGroup();
}
