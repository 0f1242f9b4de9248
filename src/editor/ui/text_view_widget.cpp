#include "editor/ui/text_view_widget.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "editor/edit/edit_view.h"
#include "editor/view/text_view.h"
#include "editor/ui/find_dialog.h"
#include "editor/ui/replace_dialog.h"
#include "editor/ui/text_view_accessible.h"
#include "editor/view/char_offsets.h"
#include "platform/code_page.h"
#include "platform/qt/menu_item_text.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/key_mapping.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_image_list.h"
#include "platform/qt/qt_surface.h"
#include "res/accelerators.h"
#include "res/command_ids.h"
#include "res/menus.h"

// The icons live in the library's resources; a static library has to register them
// itself (at global scope: the macro declares a function of that name).
static void InitIconResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(icons); });
}

namespace {

constexpr int kWheelNotch = 120;
// The hot spot of the margin pointer: the tip of its arrow (see res/icons/make_icons.py).
constexpr int kMarginCursorHotX = 16;
constexpr int kMarginCursorHotY = 0;
constexpr int kVkF10 = VK_F1 + 9;

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
CPoint ToCPoint(const QPoint& p) { return CPoint(p.x(), p.y()); }

// A coordinate moved by a scroll; far jumps saturate rather than wrap.
int MovedBy(int value, int delta) {
    return int(std::clamp<std::int64_t>(std::int64_t(value) + delta, INT_MIN / 2, INT_MAX / 2));
}

QString ToQString(std::string_view bytes) {
    std::u16string text = BytesToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromUtf16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A scroll bar that paints again only when what it shows changes. A text of a million
// lines gains a line at each Enter, which moves the thumb by no pixel at all, and a
// repaint of the bar would be most of what the key costs.
class QuietScrollBar : public QScrollBar {
public:
    explicit QuietScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void sliderChange(SliderChange change) override {
        if (change != SliderOrientationChange && painted) {
            const Look now = Shown();
            if (now == shown) return;
            const bool minimumTurned = now.atMinimum != shown.atMinimum;
            const bool maximumTurned = now.atMaximum != shown.atMaximum;
            if (!(minimumTurned && maximumTurned)) {
                // The thumb moved or changed size: the stretch from where it was drawn to
                // where it is now is painted again (a style may colour the two sides of it
                // apart), and the arrow of an end just reached or left (a style may draw it
                // disabled), each with a margin for what a style draws just outside it. A
                // whole paint of a wide bar costs more than the text a key changes.
                QRect stale = now.thumb.united(shown.thumb);
                if (minimumTurned) stale |= Part(QStyle::SC_ScrollBarSubLine);
                if (maximumTurned) stale |= Part(QStyle::SC_ScrollBarAddLine);
                constexpr int kMargin = 4;
                update(stale.adjusted(-kMargin, -kMargin, kMargin, kMargin) & rect());
                return;
            }
        }
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override {
        QScrollBar::paintEvent(event);
        shown = Shown();
        painted = true;
    }

private:
    // What a paint depends on: where the thumb is drawn, and whether either end is reached
    // (a style may draw that end's arrow disabled).
    struct Look {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    QRect Part(QStyle::SubControl part) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
    }
    Look Shown() const {
        return Look{Part(QStyle::SC_ScrollBarSlider), value() == minimum(), value() == maximum()};
    }

    bool painted = false;
    Look shown;
};

}  // namespace

TextViewWidget::TextViewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal));
    InitIconResources();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // One timer for every caret move, so that a key allocates nothing for it.
    afterCaretMove.setSingleShot(true);
    afterCaretMove.setInterval(0);
    connect(&afterCaretMove, &QTimer::timeout, this, [this] {
        OfferPrimarySelection();
        TellAccessibility();
    });
    TextViewAccessible::Install();
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Bars that are not needed are shown disabled, so the text area never jumps.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setEnabled(false);
    horizontalScrollBar()->setEnabled(false);
    // The view paints every pixel itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);

    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(true, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(false, action); });
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [this] { OnSliderReleased(true); });
    connect(horizontalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [this] { OnSliderReleased(false); });
    connect(&caretTimer, &QTimer::timeout, this, [this] { ToggleCaretBlink(); });
}

TextViewWidget::~TextViewWidget() {
    // Off the buffer while the buffer is surely still there.
    charOffsets.reset();
    if (view && created) view->OnDestroy();
    destroyed = true;
    caretTimer.stop();
    for (auto& [id, timer] : timers) timer->stop();
    view.reset();
}

void TextViewWidget::SetView(std::unique_ptr<CTextView> newView) {
    view = std::move(newView);
    if (!view) return;
    created = true;
    view->OnCreate();
}

void TextViewWidget::InitialUpdate(CTextBuffer* buffer) {
    if (!view) return;
    view->OnInitialUpdate();
    if (buffer) view->ConnectBuffer(buffer);
}

// --- window

bool TextViewWidget::WindowExists() const { return created && !destroyed; }

CRect TextViewWidget::GetClientRect() const {
    QRect r = viewport()->rect();
    return CRect(0, 0, r.width(), r.height());
}

void TextViewWidget::InvalidateRect(const CRect* rect, bool /*erase: every pixel is painted*/) {
    QRect area = rect ? ToQRect(*rect) & viewport()->rect() : viewport()->rect();
    if (area.isEmpty()) return;
    dirty += area;
    viewport()->update(area);
}

void TextViewWidget::ScrollWindow(int dx, int dy, const CRect* clip) {
    if (dx == 0 && dy == 0) return;
    const QRect client = viewport()->rect();
    const QRect area = clip ? ToQRect(*clip) & client : client;
    // The caret belongs to the text under it, so it moves with the scrolled pixels; the
    // view relies on that when it places the caret before it scrolls. A caret out of
    // sight is on text out of sight, which moves too, so it comes back with its text.
    const QRect caretBefore = CaretRect();
    const QRect caretCell(caretPos, caretSize.expandedTo(QSize(1, 1)));
    if (caretCell.intersects(area) || !caretCell.intersects(client)) {
        caretPos = QPoint(MovedBy(caretPos.x(), dx), MovedBy(caretPos.y(), dy));
    }
    if (area.isEmpty()) return;
    // Areas still waiting for their paint move with the pixels; repaint them where
    // they land, and paint the strip the move uncovers.
    QRegion pending = dirty & area;
    QRegion moved = pending.translated(dx, dy) & area;
    const QRect kept = area.translated(dx, dy) & area;
    QRegion uncovered = QRegion(area) - QRegion(kept);
    // A glyph may reach into the next cell; one more step of the moved pixels beside
    // the uncovered strip is painted again, so the seam looks like a fresh paint.
    if (!kept.isEmpty()) {
        const int sx = std::min(std::abs(dx), kept.width());
        const int sy = std::min(std::abs(dy), kept.height());
        if (dx > 0) uncovered += QRect(kept.left(), kept.top(), sx, kept.height());
        if (dx < 0) uncovered += QRect(kept.right() + 1 - sx, kept.top(), sx, kept.height());
        if (dy > 0) uncovered += QRect(kept.left(), kept.top(), kept.width(), sy);
        if (dy < 0) uncovered += QRect(kept.left(), kept.bottom() + 1 - sy, kept.width(), sy);
    }
    QRegion repaint = moved + uncovered;
    // Where the caret was drawn, where its pixels were carried and where it is now are
    // painted again, with the rest, at the next UpdateWindow.
    if (caretShown && !caretSize.isEmpty())
        repaint += (QRegion(caretBefore) + caretBefore.translated(dx, dy) + CaretRect()) & client;
    dirty += repaint;
    if (clip)
        viewport()->scroll(dx, dy, area);
    else
        viewport()->scroll(dx, dy);
    viewport()->update(repaint);
}

void TextViewWidget::UpdateWindow() {
    if (!dirty.isEmpty() && viewport()->isVisible()) viewport()->repaint(dirty);
}

// --- caret

QRect TextViewWidget::CaretRect() const { return QRect(caretPos, caretSize); }

void TextViewWidget::UpdateCaretArea() {
    if (!caretSize.isEmpty()) viewport()->update(CaretRect());
}

void TextViewWidget::RestartCaretBlink() {
    caretOn = true;
    UpdateCaretArea();
    int flash = QApplication::cursorFlashTime();
    caretTogglesLeft = 2 * kCaretBlinks;
    if (flash > 0)
        caretTimer.start(flash / 2);
    else
        caretTimer.stop();
}

void TextViewWidget::ToggleCaretBlink() {
    caretOn = !caretOn;
    UpdateCaretArea();
    // Done blinking: it stays lit until it moves again.
    if (--caretTogglesLeft <= 0 && caretOn) caretTimer.stop();
}

void TextViewWidget::CreateSolidCaret(int width, int height) {
    // A new caret starts hidden, as the window system's does.
    HideCaret();
    caretSize = QSize(std::max(0, width), std::max(0, height));
}

namespace {
// The view's selection as PRIMARY, read only when another program asks for it, so that
// selecting a 100 MB text copies nothing.
class PrimarySelectionData : public QMimeData {
public:
    explicit PrimarySelectionData(std::function<QString()> text) : text(std::move(text)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == QLatin1String("text/plain");
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != QLatin1String("text/plain")) return {};
        const QString selected = text();
        if (type.id() == QMetaType::QByteArray) return selected.toUtf8();
        return selected;
    }

private:
    std::function<QString()> text;
};
}  // namespace

QString TextViewWidget::SelectedUnicodeText() const {
    if (!view || !view->HasSelection()) return {};
    CPoint start;
    CPoint end;
    view->SelectionBounds(start, end);
    std::string bytes;
    view->CopyRangeText(start, end, bytes);
    return QString::fromStdU16String(view->ToUnicodeText(bytes));
}

void TextViewWidget::OfferPrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!view || !clipboard->supportsSelection()) return;
    CPoint start;
    CPoint end;
    view->SelectionBounds(start, end);
    if (start == end) {
        if (primaryStart != primaryEnd && clipboard->ownsSelection())
            clipboard->clear(QClipboard::Selection);
        primaryStart = primaryEnd = CPoint();
        return;
    }
    if (start == primaryStart && end == primaryEnd && clipboard->ownsSelection()) return;
    primaryStart = start;
    primaryEnd = end;
    QPointer<TextViewWidget> self(this);
    clipboard->setMimeData(new PrimarySelectionData([self] {
                               return self ? self->SelectedUnicodeText() : QString();
                           }),
                           QClipboard::Selection);
}

namespace {
std::function<void(QAccessibleEvent*)>& AccessibilityEventSink() {
    static std::function<void(QAccessibleEvent*)> sink;
    return sink;
}

void SendAccessibilityEvent(QAccessibleEvent* event) {
    if (AccessibilityEventSink())
        AccessibilityEventSink()(event);
    else
        QAccessible::updateAccessibility(event);
}
}  // namespace

void TextViewWidget::SetAccessibilityEventSink(std::function<void(QAccessibleEvent*)> sink) {
    AccessibilityEventSink() = std::move(sink);
}

CCharOffsets& TextViewWidget::CharOffsets() {
    if (!charOffsets) {
        charOffsets = std::make_unique<CCharOffsets>();
        charOffsets->SetChangeHook([this](std::int64_t offset, std::int64_t inserted,
                                          std::int64_t removed) {
            const int at = IntOffset(offset);
            if (auto* a = QAccessible::queryAccessibleInterface(this); a && a->textInterface()) {
                const QString added =
                    inserted > 0 ? a->textInterface()->text(at, IntOffset(offset + inserted))
                                 : QString();
                if (removed > 0 && inserted > 0) {
                    QAccessibleTextUpdateEvent event(this, at, QString(), added);
                    SendAccessibilityEvent(&event);
                } else if (inserted > 0) {
                    QAccessibleTextInsertEvent event(this, at, added);
                    SendAccessibilityEvent(&event);
                } else {
                    // The removed characters are gone from the buffer by now: told by place.
                    QAccessibleTextRemoveEvent event(this, at, QString());
                    SendAccessibilityEvent(&event);
                }
            }
        });
    }
    if (view && charOffsets->Buffer() != view->Buffer()) charOffsets->Follow(view->Buffer());
    return *charOffsets;
}

void TextViewWidget::TellAccessibility() {
    // Nothing to tell until assistive technology asked about this view.
    if (!charOffsets || !view || !view->Buffer()) return;
    CCharOffsets& offsets = CharOffsets();
    const std::int64_t cursor = offsets.OffsetOf(view->CursorPos());
    CPoint start, end;
    view->SelectionBounds(start, end);
    const std::pair<std::int64_t, std::int64_t> selected{offsets.OffsetOf(start),
                                                         offsets.OffsetOf(end)};
    if (selected != toldSelection) {
        toldSelection = selected;
        QAccessibleTextSelectionEvent event(this, IntOffset(selected.first),
                                            IntOffset(selected.second));
        event.setCursorPosition(IntOffset(cursor));
        SendAccessibilityEvent(&event);
    }
    if (cursor != toldCursor) {
        toldCursor = cursor;
        QAccessibleTextCursorEvent event(this, IntOffset(cursor));
        SendAccessibilityEvent(&event);
    }
}

bool TextViewWidget::ReadPrimarySelection(std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return false;
    const QMimeData* data = clipboard->mimeData(QClipboard::Selection);
    if (!data || !data->hasText()) return false;
    text = data->text().toStdU16String();
    return true;
}

void TextViewWidget::SetCaretPos(CPoint p) {
    // Every change of the selection moves the caret, by mouse or key; the selection is
    // looked at once the change is complete (the caret moves before the selection does).
    if (!afterCaretMove.isActive()) afterCaretMove.start();
    QPoint to(p.x, p.y);
    if (to == caretPos) return;
    if (caretShown) UpdateCaretArea();
    caretPos = to;
    if (caretShown) RestartCaretBlink();
}

void TextViewWidget::ShowCaret() {
    if (caretShown) return;
    caretShown = true;
    RestartCaretBlink();
}

void TextViewWidget::HideCaret() {
    if (!caretShown) return;
    caretShown = false;
    caretTimer.stop();
    UpdateCaretArea();
}

// --- mouse and keyboard state

void TextViewWidget::SetCapture() { captured = true; }

void TextViewWidget::ReleaseCapture() { captured = false; }

CPoint TextViewWidget::GetCursorPos() const {
    // While the view holds the mouse, the button is down and Qt sends every move here,
    // wherever the pointer is; the last one is where the pointer is.
    if (captured) return ToCPoint(lastMousePos);
    return ToCPoint(viewport()->mapFromGlobal(QCursor::pos()));
}

bool TextViewWidget::IsShiftDown() const {
    Qt::KeyboardModifiers m =
        eventModifiers ? *eventModifiers : QGuiApplication::queryKeyboardModifiers();
    return m.testFlag(Qt::ShiftModifier);
}

bool TextViewWidget::IsCtrlDown() const {
    Qt::KeyboardModifiers m =
        eventModifiers ? *eventModifiers : QGuiApplication::queryKeyboardModifiers();
    return m.testFlag(Qt::ControlModifier);
}

template <class F>
void TextViewWidget::WithModifiers(Qt::KeyboardModifiers modifiers, F&& handler) {
    auto saved = eventModifiers;
    eventModifiers = modifiers;
    handler();
    eventModifiers = saved;
}

// --- timers

int TextViewWidget::SetTimer(int id, int milliseconds) {
    if (!WindowExists()) return 0;
    auto& timer = timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, id] {
            if (view && WindowExists()) view->OnTimer(id);
        });
    }
    timer->start(std::max(0, milliseconds));
    return id;
}

void TextViewWidget::KillTimer(int id) {
    auto it = timers.find(id);
    if (it != timers.end()) it->second->stop();
}

bool TextViewWidget::IsTimerRunning(int id) const {
    auto it = timers.find(id);
    return it != timers.end() && it->second->isActive();
}

// --- scroll bars

QScrollBar* TextViewWidget::BarOf(bool vertical) const {
    return vertical ? verticalScrollBar() : horizontalScrollBar();
}

void TextViewWidget::SetScrollInfo(bool vertical, const ScrollInfo& in) {
    ScrollInfo& info = vertical ? vinfo : hinfo;
    const int page = std::max(0, in.page);
    // Qt's maximum is the last position the thumb can take: a page before the end.
    const int last = std::max(in.min, page > 0 ? in.max - page + 1 : in.max);
    info = in;
    info.page = page;
    info.pos = std::clamp(in.pos, in.min, last);
    info.trackPos = info.pos;

    QScrollBar* bar = BarOf(vertical);
    QSignalBlocker block(bar);
    bar->setRange(in.min, last);
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(1);
    bar->setValue(info.pos);
    bar->setEnabled(last > in.min);
}

ScrollInfo TextViewWidget::GetScrollInfo(bool vertical) const { return vertical ? vinfo : hinfo; }

void TextViewWidget::OnScrollAction(bool vertical, int action) {
    QScrollBar* bar = BarOf(vertical);
    ScrollInfo& info = vertical ? vinfo : hinfo;
    int code = 0;
    int pos = 0;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            pos = bar->sliderPosition();
            break;
        default:
            return;
    }
    if (code == SB_THUMBTRACK) info.trackPos = pos;
    if (view) {
        if (vertical)
            view->OnVScroll(code, pos);
        else
            view->OnHScroll(code, pos);
    }
    // The view decides where the text goes and sets the bar; Qt's own step is undone.
    bar->setSliderPosition(info.pos);
}

void TextViewWidget::OnSliderReleased(bool vertical) {
    if (!view) return;
    ScrollInfo& info = vertical ? vinfo : hinfo;
    int pos = BarOf(vertical)->sliderPosition();
    info.trackPos = pos;
    if (vertical) {
        view->OnVScroll(SB_THUMBPOSITION, pos);
        view->OnVScroll(SB_ENDSCROLL, 0);
    } else {
        view->OnHScroll(SB_THUMBPOSITION, pos);
        view->OnHScroll(SB_ENDSCROLL, 0);
    }
}

void TextViewWidget::scrollContentsBy(int, int) {
    // Scrolling is the view's business (it moves the pixels through ScrollWindow).
}

// --- pointer

void TextViewWidget::SetPointer(PointerShape shape) {
    if (pointer == shape) return;
    pointer = shape;
    switch (shape) {
        case PointerShape::Arrow:
            viewport()->setCursor(Qt::ArrowCursor);
            break;
        case PointerShape::IBeam:
            viewport()->setCursor(Qt::IBeamCursor);
            break;
        case PointerShape::Wait:
            viewport()->setCursor(Qt::WaitCursor);
            break;
        case PointerShape::Margin: {
            if (!marginCursor) {
                QPixmap arrow(QStringLiteral(":/icons/margin_cursor.png"));
                // Without its picture the margin shows no pointer rather than a wrong one.
                marginCursor = arrow.isNull()
                                   ? QCursor(Qt::BlankCursor)
                                   : QCursor(arrow, kMarginCursorHotX, kMarginCursorHotY);
            }
            viewport()->setCursor(*marginCursor);
            break;
        }
    }
}

// --- clipboard and drag

bool TextViewWidget::ClipboardHasText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool TextViewWidget::WriteClipboardText(std::u16string_view text) {
    if (text.empty()) return false;
    QGuiApplication::clipboard()->setText(FromUtf16(text));
    return true;
}

bool TextViewWidget::ReadClipboardText(std::u16string& text) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return false;
    text = data->text().toStdU16String();
    return true;
}

int TextViewWidget::DoDragDrop(std::u16string_view text, int allowedEffects) {
    Qt::DropActions actions;
    if (allowedEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (allowedEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    if (!actions) return DROPEFFECT_NONE;
    auto* data = new QMimeData;
    data->setText(FromUtf16(text));
    auto* drag = new QDrag(this);  // Qt deletes it when the drag is over
    drag->setMimeData(data);
    Qt::DropAction preferred = (allowedEffects & DROPEFFECT_COPY) ? Qt::CopyAction : Qt::MoveAction;
    switch (drag->exec(actions, preferred)) {
        case Qt::CopyAction:
            return DROPEFFECT_COPY;
        case Qt::MoveAction:
            return DROPEFFECT_MOVE;
        default:
            return DROPEFFECT_NONE;
    }
}

// --- fonts, icons, messages

std::unique_ptr<Font> TextViewWidget::CreateFont(const LOGFONTA& lf) {
    return std::make_unique<QtFont>(QtFont::FromLogFont(lf));
}

Font* TextViewWidget::WindowFont() {
    if (!windowFont) windowFont = std::make_unique<QtFont>(font());
    return windowFont.get();
}

CSize TextViewWidget::MeasureText(Font* f, std::string_view text) {
    auto* qt = dynamic_cast<QtFont*>(f);
    QFontMetrics fm(qt ? qt->qfont() : font(), viewport());
    return CSize(fm.horizontalAdvance(ToQString(text)), fm.height());
}

std::unique_ptr<ImageList> TextViewWidget::LoadImageList(int resourceId) {
    if (resourceId != IDB_MARGIN_ICONS) return nullptr;
    return QtImageList::Load(QStringLiteral(":/icons/margin_icons.png"), 16, RGB(255, 255, 255));
}

bool TextViewWidget::RunFindDialog(FindDialogDriver& driver) {
    return FindDialog::Run(driver, this);
}

int TextViewWidget::AskLineNumber(int current, int lineCount) {
    bool ok = false;
    const int line = QInputDialog::getInt(
        this, tr("Go To Line"), tr("&Line number (1 - %1):").arg(QLocale().toString(lineCount)),
        std::clamp(current, 1, std::max(lineCount, 1)), 1, std::max(lineCount, 1), 1, &ok);
    return ok ? line : 0;
}

void TextViewWidget::RunReplaceDialog(ReplaceDialogDriver& driver) {
    ReplaceDialog::Run(driver, this);
}

int TextViewWidget::MessageBox(std::string_view text, std::string_view caption, int type) {
    return ShowMessageBox(this, text, caption, type);
}

int TextViewWidget::TrackPopupMenu(int menuId, CPoint clientPoint) {
    const MenuResource* resource = FindMenu(menuId);
    if (!resource || resource->popups.empty()) return 0;
    // The first popup of the menu, with the texts as the resource has them; the caller
    // runs the chosen command itself.
    QMenu menu(this);
    for (const MenuItem& item : resource->popups.front().items) {
        if (item.kind == MenuItemKind::Separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString());
        SetMenuItemText(*action, item.text);
        action->setData(item.command);
        action->setEnabled(!item.grayed);
    }
    QAction* chosen = menu.exec(viewport()->mapToGlobal(QPoint(clientPoint.x, clientPoint.y)));
    return chosen ? chosen->data().toInt() : 0;
}

void TextViewWidget::MessageBeep() { QApplication::beep(); }

// --- events

bool TextViewWidget::event(QEvent* e) {
    // The view's own keys come before the windows' shortcuts.
    if (e->type() == QEvent::ShortcutOverride && view) {
        auto [vk, modifiers] = AcceleratorKey(*static_cast<QKeyEvent*>(e));
        if (vk && view->Commands().KeyCommand(vk, modifiers) != 0) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool TextViewWidget::focusNextPrevChild(bool) {
    // Tab and Shift+Tab are keys of the view, not focus moves.
    return false;
}

void TextViewWidget::keyPressEvent(QKeyEvent* e) {
    if (!view) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    auto [vk, modifiers] = AcceleratorKey(*e);
    bool translated = false;
    WithModifiers(e->modifiers(), [&] { translated = vk && view->PreTranslateKey(vk, modifiers); });
    if (translated) {
        e->accept();
        return;
    }
    // Shift+F10 is the keyboard's other way to the context menu, besides the Menu key,
    // which the window system turns into a context menu event itself.
    if (vk == kVkF10 && modifiers == ACC_SHIFT) {
        ShowKeyboardContextMenu(e->modifiers());
        e->accept();
        return;
    }
    // Only plain and shifted keys type (AltGr, a group switch here, among them): Alt
    // belongs to the menus, and an unbound Ctrl or Super chord must not leave its
    // character in the text.
    const QString text = e->text();
    constexpr Qt::KeyboardModifiers kChords =
        Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
    if (text.isEmpty() || (e->modifiers() & kChords)) {
        e->ignore();
        return;
    }
    bool typed = false;
    WithModifiers(e->modifiers(), [&] {
        for (char32_t ch : text.toUcs4()) {
            // Enter types a line break; other control codes are not characters.
            if ((ch < 0x20 && ch != 0x0D) || ch == 0x7F) continue;
            typed = true;
            view->OnChar(ch);
        }
    });
    if (typed)
        e->accept();
    else
        e->ignore();
}

void TextViewWidget::paintEvent(QPaintEvent* e) {
    dirty -= e->region();
    QPainter painter(viewport());
    if (view) {
        QtSurface surface(painter);
        // Only the rows that meet the area to repaint are drawn (a caret blink is one
        // row), and of those only the columns the area covers (a scroll by one column
        // exposes a strip). The area's parts are taken as bands of whole rows, each row
        // drawn once.
        const int rowHeight = std::max(1, view->LineHeight());
        struct Band {
            int top, bottom, left, right;
        };
        std::vector<Band> bands;
        for (const QRect& r : e->region()) {
            const int top = std::max(0, r.top()) / rowHeight * rowHeight;
            const int bottom =
                (std::max(0, r.bottom() + 1) + rowHeight - 1) / rowHeight * rowHeight;
            bands.push_back({top, bottom, r.left(), r.right() + 1});
        }
        std::sort(bands.begin(), bands.end(),
                  [](const Band& a, const Band& b) { return a.top < b.top; });
        for (std::size_t i = 0; i < bands.size();) {
            Band band = bands[i];
            for (++i; i < bands.size(); ++i) {
                const Band& next = bands[i];
                bool overlaps = next.top < band.bottom;
                bool sameColumns = next.left == band.left && next.right == band.right;
                if (!overlaps && !(next.top == band.bottom && sameColumns)) break;
                band.bottom = std::max(band.bottom, next.bottom);
                band.left = std::min(band.left, next.left);
                band.right = std::max(band.right, next.right);
            }
            const CRect clip(band.left, band.top, band.right, band.bottom);
            view->OnDraw(surface, &clip);
        }
    } else {
        painter.fillRect(e->rect(), palette().color(QPalette::Base));
    }
    if (!preedit.isEmpty()) PaintPreedit(painter);
    if (caretShown && caretOn && !caretSize.isEmpty() && preedit.isEmpty()) {
        if (view && !view->BlockCaret()) {
            // In the text's own colour, which is made to read on its background.
            const COLORREF ink = view->ColorOf(CTextView::CI_NORMALTEXT);
            painter.fillRect(CaretRect(), ToQColor(ink));
        } else {
            // A block inverts its cell, so the character under it still shows.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(CaretRect(), Qt::white);
        }
    }
}

void TextViewWidget::PaintPreedit(QPainter& painter) {
    const QFont font = QtFont::FromLogFont(view ? view->BaseFont() : LOGFONTA{});
    const QFontMetrics metrics(font);
    const int height = view ? view->LineHeight() : metrics.height();
    const QRect area(caretPos, QSize(metrics.horizontalAdvance(preedit) + 2, height));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const COLORREF back = view ? view->ColorOf(CTextView::CI_BKGND) : 0xFFFFFF;
    const COLORREF text = view ? view->ColorOf(CTextView::CI_NORMALTEXT) : 0;
    painter.fillRect(area, ToQColor(back));
    painter.setPen(ToQColor(text));
    painter.setFont(font);
    painter.drawText(area.left(), area.top() + metrics.ascent(), preedit);
    // Underlined as being composed, with the method's own cursor in it.
    const int underline = area.top() + metrics.ascent() + 1;
    painter.drawLine(area.left(), underline, area.right() - 2, underline);
    const int cursorX = area.left() + metrics.horizontalAdvance(preedit.left(preeditCursor));
    painter.drawLine(cursorX, area.top(), cursorX, area.bottom());
}

void TextViewWidget::inputMethodEvent(QInputMethodEvent* e) {
    if (!view) {
        e->ignore();
        return;
    }
    const QString composed = e->preeditString();
    int cursor = int(composed.size());
    for (const QInputMethodEvent::Attribute& a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor) cursor = a.start;
    const bool shownBefore = !preedit.isEmpty();
    preedit = composed;
    preeditCursor = std::clamp(cursor, 0, int(composed.size()));
    if (!e->commitString().isEmpty()) {
        if (auto* editing = dynamic_cast<CEditView*>(view.get())) {
            const QList<uint> chars = e->commitString().toUcs4();
            const std::u32string text(chars.begin(), chars.end());
            editing->OnComposedText(text);
        }
    }
    if (shownBefore || !preedit.isEmpty()) viewport()->update();
    e->accept();
}

QVariant TextViewWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (!view) return QAbstractScrollArea::inputMethodQuery(query);
    const CPoint cursor = view->CursorPos();
    // The surrounding text is the caret's line, or on a long line the part around the
    // caret (cut at character starts), so that a key costs the same on a 1 MB line.
    // Positions are in its UTF-16 units.
    constexpr int kAround = 1024;
    const char* lineText = view->ViewLineText(cursor.y);
    const int lineLength = view->ViewLineLength(cursor.y);
    const auto charStart = [&](int x) {
        while (x > 0 && x < lineLength && (static_cast<unsigned char>(lineText[x]) & 0xC0) == 0x80)
            --x;
        return x;
    };
    const int from = charStart(std::max(0, cursor.x - kAround));
    const int to = charStart(std::min(lineLength, cursor.x + kAround));
    const auto unitsBefore = [&](CPoint at) {
        if (at.y != cursor.y) return 0;
        const int x = std::clamp(at.x, from, to);
        return int(view->ToUnicodeText(std::string_view(lineText + from, std::size_t(x - from))).size());
    };
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            return QRect(viewport()->mapTo(this, caretPos), caretSize.isEmpty() ? QSize(1, 16)
                                                                                  : caretSize);
        case Qt::ImFont:
            return QtFont::FromLogFont(view->BaseFont());
        case Qt::ImCursorPosition:
            return unitsBefore(cursor);
        case Qt::ImAnchorPosition:
            return unitsBefore(view->AnchorPos().y == cursor.y ? view->AnchorPos() : cursor);
        case Qt::ImSurroundingText:
            return QString::fromStdU16String(
                view->ToUnicodeText(std::string_view(lineText + from, std::size_t(to - from))));
        case Qt::ImCurrentSelection:
            return SelectedUnicodeText();
        case Qt::ImHints:
            return int(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase);
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextViewWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (view && WindowExists()) view->OnSize();
}

void TextViewWidget::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    if (view && WindowExists()) view->OnSetFocus();
}

void TextViewWidget::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // A popup menu over the view leaves it the focus for what the menu does.
    if (e->reason() == Qt::PopupFocusReason) return;
    if (view && WindowExists()) view->OnKillFocus();
}

void TextViewWidget::mousePressEvent(QMouseEvent* e) {
    lastMousePos = e->position().toPoint();
    if (!view) return;
    const CPoint p = ToCPoint(lastMousePos);
    WithModifiers(e->modifiers(), [&] {
        if (e->button() == Qt::LeftButton) {
            if (!captured) view->OnSetCursor(p);
            view->OnLButtonDown(p);
        } else if (e->button() == Qt::RightButton) {
            view->OnRButtonDown(p);
        } else if (e->button() == Qt::MiddleButton) {
            view->OnMButtonDown(p);
        }
    });
}

void TextViewWidget::mouseMoveEvent(QMouseEvent* e) {
    lastMousePos = e->position().toPoint();
    if (!view) return;
    const CPoint p = ToCPoint(lastMousePos);
    WithModifiers(e->modifiers(), [&] {
        // The pointer shape follows the pointer, except while the view holds the mouse.
        if (!captured) view->OnSetCursor(p);
        view->OnMouseMove(p);
    });
}

void TextViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    lastMousePos = e->position().toPoint();
    if (!view) return;
    const CPoint p = ToCPoint(lastMousePos);
    if (e->button() == Qt::RightButton) {
        view->OnRButtonUp(p);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    WithModifiers(e->modifiers(), [&] { view->OnLButtonUp(p); });
}

void TextViewWidget::ShowKeyboardContextMenu(Qt::KeyboardModifiers modifiers) {
    // Sent, not called: an event this view does not want goes on to the windows around
    // it, as the Menu key's does.
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                mapToGlobal(QPoint(0, 0)), modifiers);
    QApplication::sendEvent(this, &menuEvent);
}

void TextViewWidget::contextMenuEvent(QContextMenuEvent* e) {
    const bool fromKeyboard = e->reason() == QContextMenuEvent::Keyboard;
    const CPoint at = ToCPoint(viewport()->mapFromGlobal(e->globalPos()));
    if (!view || !view->OnContextMenu(at, fromKeyboard)) e->ignore();
}

void TextViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    lastMousePos = e->position().toPoint();
    if (!view || e->button() != Qt::LeftButton) return;
    const CPoint p = ToCPoint(lastMousePos);
    WithModifiers(e->modifiers(), [&] { view->OnLButtonDblClk(p); });
}

void TextViewWidget::wheelEvent(QWheelEvent* e) {
    if (!view) return;
    const int lines = std::max(1, QApplication::wheelScrollLines());
    const QPoint delta = e->angleDelta();
    // Notches add up, so fine-grained wheels and touch pads scroll too.
    wheelRemainder += delta.y();
    hwheelRemainder += delta.x();
    // The wheel works like the arrows of the bars, so a disabled bar does not scroll.
    if (!verticalScrollBar()->isEnabled()) wheelRemainder = 0;
    if (!horizontalScrollBar()->isEnabled()) hwheelRemainder = 0;
    WithModifiers(e->modifiers(), [&] {
        for (; wheelRemainder >= kWheelNotch; wheelRemainder -= kWheelNotch)
            for (int i = 0; i < lines; ++i) view->OnVScroll(SB_LINEUP, 0);
        for (; wheelRemainder <= -kWheelNotch; wheelRemainder += kWheelNotch)
            for (int i = 0; i < lines; ++i) view->OnVScroll(SB_LINEDOWN, 0);
        for (; hwheelRemainder >= kWheelNotch; hwheelRemainder -= kWheelNotch)
            for (int i = 0; i < lines; ++i) view->OnHScroll(SB_LINEUP, 0);
        for (; hwheelRemainder <= -kWheelNotch; hwheelRemainder += kWheelNotch)
            for (int i = 0; i < lines; ++i) view->OnHScroll(SB_LINEDOWN, 0);
    });
    e->accept();
}

void TextViewWidget::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) windowFont.reset();
    if (e->type() == QEvent::PaletteChange && view && WindowExists()) view->OnSysColorChange();
}
