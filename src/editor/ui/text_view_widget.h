#pragma once

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/qt/qt_font.h"
#include "platform/window_host.h"

class CTextBuffer;
class CTextView;
class QScrollBar;

// The window of a text view: it owns a CTextView (or a class derived from it), turns
// Qt's events into the view's handlers and gives the view everything it asks of its
// window (WindowHost). Behaviour stays in the view; this class only translates.
class CCharOffsets;
class QAccessibleEvent;

class TextViewWidget : public QAbstractScrollArea, public WindowHost {
    Q_OBJECT

public:
    explicit TextViewWidget(QWidget* parent = nullptr);
    ~TextViewWidget() override;

    // Takes the view, which was made with this widget as its host, and creates its
    // window (OnCreate).
    void SetView(std::unique_ptr<CTextView> view);
    // Makes a `ViewClass` with this widget as its host and the further arguments, and
    // sets it.
    template <class ViewClass, class... Args>
    ViewClass& CreateView(Args&&... args) {
        auto made = std::make_unique<ViewClass>(static_cast<WindowHost&>(*this),
                                                std::forward<Args>(args)...);
        ViewClass& result = *made;
        SetView(std::move(made));
        return result;
    }
    CTextView* View() const { return view.get(); }
    // The text as assistive technology counts it, made when it first asks; from then on
    // the widget tells it of caret moves, selections and changes.
    CCharOffsets& CharOffsets();
    // Where the widget's accessibility events go: Qt's bridge to the desktop, or (for
    // tests, on a platform without one) a function of the caller's; none restores Qt's.
    static void SetAccessibilityEventSink(std::function<void(QAccessibleEvent*)> sink);

    // The view's initial update (which attaches its default buffer), then, when given,
    // `buffer` in its place. The buffer must outlive the widget (the view detaches from
    // it when the window is destroyed).
    void InitialUpdate(CTextBuffer* buffer = nullptr);

    // --- WindowHost
    bool WindowExists() const override;
    CRect GetClientRect() const override;
    void InvalidateRect(const CRect* rect, bool erase) override;
    void ScrollWindow(int dx, int dy, const CRect* clip) override;
    void UpdateWindow() override;
    void CreateSolidCaret(int width, int height) override;
    void SetCaretPos(CPoint p) override;
    void ShowCaret() override;
    void HideCaret() override;
    void SetCapture() override;
    void ReleaseCapture() override;
    CPoint GetCursorPos() const override;
    bool IsShiftDown() const override;
    bool IsCtrlDown() const override;
    int SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void SetScrollInfo(bool vertical, const ScrollInfo& info) override;
    ScrollInfo GetScrollInfo(bool vertical) const override;
    void SetPointer(PointerShape shape) override;
    bool ClipboardHasText() const override;
    bool WriteClipboardText(std::u16string_view text) override;
    bool ReadClipboardText(std::u16string& text) override;
    bool ReadPrimarySelection(std::u16string& text) override;
    int DoDragDrop(std::u16string_view text, int allowedEffects) override;
    std::unique_ptr<Font> CreateFont(const LOGFONTA& lf) override;
    Font* WindowFont() override;
    CSize MeasureText(Font* font, std::string_view text) override;
    std::unique_ptr<ImageList> LoadImageList(int resourceId) override;
    int MessageBox(std::string_view text, std::string_view caption, int type) override;
    int TrackPopupMenu(int menuId, CPoint clientPoint) override;
    bool RunFindDialog(FindDialogDriver& driver) override;
    int AskLineNumber(int current, int lineCount) override;
    void RunReplaceDialog(ReplaceDialogDriver& driver) override;
    void MessageBeep() override;

    // The caret blinks this many times after it last moved or showed, then stays on, so that
    // a window left alone wakes nobody.
    static constexpr int kCaretBlinks = 10;

    // For tests: whether the caret is shown, lit now, blinking, and its rectangle in viewport
    // coordinates.
    bool CaretShown() const { return caretShown; }
    bool CaretLit() const { return caretShown && caretOn; }
    bool CaretBlinking() const { return caretTimer.isActive(); }
    QRect CaretRect() const;
    bool HasCapture() const { return captured; }
    bool IsTimerRunning(int id) const;

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Input methods: the text being composed is shown at the caret and the buffer is left
    // alone until the method commits; the method is told where the caret is.
    void inputMethodEvent(QInputMethodEvent* event) override;

public:
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // The text an input method is composing, shown at the caret; empty when none.
    const QString& PreeditText() const { return preedit; }

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnScrollAction(bool vertical, int action);
    void OnSliderReleased(bool vertical);
    void ToggleCaretBlink();
    void RestartCaretBlink();
    void UpdateCaretArea();
    // Makes the view's selection the desktop's other selection (X's PRIMARY) when it
    // changed, and gives that up when nothing is selected. The text is made only when
    // another program asks for it.
    void OfferPrimarySelection();
    // The selected text as the desktop takes it: Unicode with LF breaks.
    QString SelectedUnicodeText() const;
    // Asks for the context menu as the keyboard does (Shift+F10).
    void ShowKeyboardContextMenu(Qt::KeyboardModifiers modifiers);
    // Runs a view handler with the modifiers of the event being handled, so that Shift
    // and Ctrl read as they were when the event happened.
    template <class F>
    void WithModifiers(Qt::KeyboardModifiers modifiers, F&& handler);
    QScrollBar* BarOf(bool vertical) const;

    std::unique_ptr<CTextView> view;
    bool created = false;
    bool destroyed = false;

    // Our own caret: painted over the text after each paint, blinking.
    QSize caretSize;
    QPoint caretPos;
    // The selection last offered as PRIMARY.
    CPoint primaryStart, primaryEnd;
    QTimer afterCaretMove;
    std::unique_ptr<CCharOffsets> charOffsets;
    // The caret and selection last told to assistive technology.
    std::int64_t toldCursor = -1;
    std::pair<std::int64_t, std::int64_t> toldSelection{0, 0};
    void TellAccessibility();
    // What an input method is composing, and where its cursor is in it.
    QString preedit;
    int preeditCursor = 0;
    void PaintPreedit(QPainter& painter);
    bool caretShown = false;
    bool caretOn = false;  // blink phase
    int caretTogglesLeft = 0;
    QTimer caretTimer;

    bool captured = false;
    QPoint lastMousePos;
    std::optional<Qt::KeyboardModifiers> eventModifiers;

    std::map<int, std::unique_ptr<QTimer>> timers;
    // The scroll bars as the view last set them (Qt's own range ends a page earlier).
    ScrollInfo vinfo;
    ScrollInfo hinfo;
    // Areas made invalid since the last paint, for UpdateWindow.
    QRegion dirty;
    int wheelRemainder = 0;
    int hwheelRemainder = 0;
    std::optional<PointerShape> pointer;
    std::optional<QCursor> marginCursor;
    std::unique_ptr<QtFont> windowFont;
};
