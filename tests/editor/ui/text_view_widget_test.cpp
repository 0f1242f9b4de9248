#include "editor/ui/text_view_widget.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/edit/edit_view.h"
#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "platform/qt/qt_color.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_image_list.h"
#include "platform/qt/qt_surface.h"
#include "res/command_ids.h"

namespace {

bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 3000) {
    return QTest::qWaitFor(condition, milliseconds);
}


bool Near(QRgb pixel, const QColor& color, int tolerance) {
    return std::abs(qRed(pixel) - color.red()) <= tolerance &&
           std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

int CountNear(const QImage& image, const QRect& area, const QColor& color, int tolerance) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Near(image.pixel(x, y), color, tolerance)) ++n;
    return n;
}

std::string ManyLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += "\r\n";
        text += "line " + std::to_string(i);
    }
    return text;
}

// A view that records what is typed into it (the plain view ignores typing) and the
// commands its keys give.
class TypingView : public CTextView {
public:
    explicit TypingView(WindowHost& host) : CTextView(host) {
        // A key's command is asked for its update rule before it runs; a rule for every
        // command, after the view's own, hears each one that has none (all those below).
        Commands().UpdateRange(0, INT_MAX, [this](CmdUI& ui) {
            commands.push_back(ui.id);
            ui.Enable();
        });
    }
    void OnChar(char32_t ch) override { typed.push_back(ch); }
    void PaintLine(Surface& dc, const CRect& rect, int line) override {
        if (line >= 0) paintedLines.push_back(line);
        CTextView::PaintLine(dc, rect, line);
    }
    std::u32string typed;
    std::vector<int> commands;
    std::vector<int> paintedLines;
};

// A view of `ViewClass` in a window beside another widget that can take the focus.
template <class ViewClass>
class WidgetFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(buffer.InitEmpty());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        widget = new TextViewWidget;
        neighbour = new QLineEdit;
        layout->addWidget(widget);
        layout->addWidget(neighbour);
        view = &widget->CreateView<ViewClass>();
        window->resize(420, 330);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        widget->InitialUpdate(&buffer);
        window->activateWindow();
        widget->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return widget->hasFocus() && view->IsFocused(); }));
    }

    void TearDown() override { window.reset(); }

    void Load(std::string_view text) { buffer.LoadWholeText(nullptr, text); }

    // The viewport point in the middle of the cell of text position (x, y).
    QPoint CellCentre(int x, int y) {
        CPoint p = view->TextToPoint(CPoint(x, y));
        return QPoint(p.x + view->CharWidth() / 4, p.y + view->LineHeight() / 2);
    }

    QWidget* Viewport() { return widget->viewport(); }

    // What the screen shows of the viewport now.
    QImage OnScreen() {
        const QPoint origin = Viewport()->mapTo(window.get(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), origin.x(), origin.y(), Viewport()->width(),
                         Viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // A fresh paint of the whole viewport, caret included.
    QImage FreshPaint() {
        return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    CTextBuffer buffer;
    std::unique_ptr<QWidget> window;
    TextViewWidget* widget = nullptr;
    QLineEdit* neighbour = nullptr;
    ViewClass* view = nullptr;
};

using TextViewWidgetTest = WidgetFixture<TypingView>;
using EditViewWidgetTest = WidgetFixture<CEditView>;

TEST_F(TextViewWidgetTest, KeysReachTheViewThroughItsAcceleratorTable) {
    Load("alpha\r\nbeta\r\ngamma");
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;
        CPoint cursor;
    };
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, ID_EDIT_LINE_DOWN, {0, 1}},
        {Qt::Key_End, Qt::NoModifier, ID_EDIT_LINE_END, {4, 1}},
        {Qt::Key_Left, Qt::ShiftModifier, ID_EDIT_EXT_CHAR_LEFT, {3, 1}},
        {Qt::Key_End, Qt::ControlModifier, ID_EDIT_TEXT_END, {5, 2}},
        {Qt::Key_Home, Qt::ControlModifier, ID_EDIT_TEXT_BEGIN, {0, 0}},
        // Tab belongs to the view (a command), not to the focus chain.
        {Qt::Key_Tab, Qt::NoModifier, ID_EDIT_TAB, {0, 0}},
        {Qt::Key_Backtab, Qt::ShiftModifier, ID_EDIT_UNTAB, {0, 0}},
        // Shifted digits still name their digit.
        {Qt::Key_Exclam,
         Qt::ControlModifier | Qt::ShiftModifier,
         ID_EDIT_TOGGLE_BOOKMARK0 + 1,
         {0, 0}},
        {Qt::Key_3, Qt::AltModifier, ID_EDIT_GO_BOOKMARK0 + 3, {0, 0}},
        {Qt::Key_Right, Qt::NoModifier, ID_EDIT_CHAR_RIGHT, {1, 0}},
    };
    for (const Case& c : cases) {
        view->commands.clear();
        QTest::keyClick(widget, c.key, c.modifiers);
        EXPECT_EQ(view->commands, std::vector<int>{c.command}) << "key " << c.key;
        EXPECT_EQ(view->CursorPos(), c.cursor) << "key " << c.key;
        EXPECT_TRUE(widget->hasFocus()) << "key " << c.key;
    }
    EXPECT_TRUE(view->typed.empty()) << "translated keys are not typed";
}

TEST_F(EditViewWidgetTest, BookmarkKeysGoByTheDigitRowWhateverTheLayoutPrints) {
    Load("zero\r\none\r\ntwo\r\nthree\r\nfour\r\nfive");
    // Shift+digit as keyboards send it: the symbol a layout prints, and the key's place.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                           const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(widget, &event);
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    for (int i = 0; i < 4; ++i) QTest::keyClick(widget, Qt::Key_Down);
    // Shift+8 prints "(" on a German layout: still bookmark 8, not 9.
    press(Qt::Key_ParenLeft, ctrlShift, 17, "(");
    EXPECT_EQ(buffer.LineFlags(4), LN_BOOKMARK(8));
    // A made-up event with no key place: the usual layout's Shift+0.
    QTest::keyClick(widget, Qt::Key_Up);
    press(Qt::Key_ParenRight, ctrlShift, 0, ")");
    EXPECT_EQ(buffer.LineFlags(3), LN_BOOKMARK(0));

    QTest::keyClick(widget, Qt::Key_Home, Qt::ControlModifier);
    // Alt with the digit row's key, whatever the layout prints unshifted ("_" for 8 on a
    // French one).
    press(Qt::Key_Underscore, Qt::AltModifier, 17, "");
    EXPECT_EQ(view->CursorPos(), CPoint(0, 4));
    QTest::keyClick(widget, Qt::Key_0, Qt::AltModifier);
    EXPECT_EQ(view->CursorPos(), CPoint(0, 3));
    QTest::keyClick(widget, Qt::Key_7, Qt::AltModifier);  // not set: nothing happens
    EXPECT_EQ(view->CursorPos(), CPoint(0, 3));

    press(Qt::Key_ParenRight, ctrlShift, 19, ")");  // again on its line: off
    EXPECT_EQ(buffer.LineFlags(3), 0u);
    EXPECT_EQ(buffer.GetWholeText(), "zero\r\none\r\ntwo\r\nthree\r\nfour\r\nfive")
        << "nothing typed";
}

TEST_F(TextViewWidgetTest, TypedCharactersArriveAsCodePoints) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::u32string typed;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", U"a"},
        {Qt::Key_A, Qt::ShiftModifier, "A", U"A"},
        {Qt::Key_Return, Qt::NoModifier, "\r", U"\r"},
        {Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), U"\u20AC"},
        {Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x2713)), U"\u2713"},
        {Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(U"\U0001F600", 1), U"\U0001F600"},
        {Qt::Key_X, Qt::AltModifier, "x", U""},  // menus' key
        // Unbound chords type nothing; AltGr and the keypad type.
        {Qt::Key_Plus, Qt::ControlModifier, "+", U""},
        {Qt::Key_Minus, Qt::ControlModifier, "-", U""},
        {Qt::Key_Period, Qt::ControlModifier, ".", U""},
        {Qt::Key_Comma, Qt::ControlModifier, ",", U""},
        {Qt::Key_1, Qt::ControlModifier, "1", U""},
        {Qt::Key_Semicolon, Qt::ControlModifier, ";", U""},
        {Qt::Key_A, Qt::MetaModifier, "a", U""},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "e", U""},
        {Qt::Key_At, Qt::GroupSwitchModifier, "@", U"@"},
        {Qt::Key_5, Qt::KeypadModifier, "5", U"5"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", U""},
    };
    for (const Case& c : cases) {
        view->typed.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(widget, &press);
        EXPECT_EQ(view->typed, c.typed) << c.text.toStdString();
    }
}

TEST_F(TextViewWidgetTest, SelectAllAndCopyPutUnicodeTextWithLfBreaksOnTheClipboard) {
    // é, then 中 and ✓ on the next lines; CR LF breaks in the document.
    Load("one \xC3\xA9\r\n\xE4\xB8\xAD\r\ntw\xE2\x9C\x93o");
    QGuiApplication::clipboard()->clear();
    // The window's shortcuts come after the view's own keys; others still reach them.
    int windowCopies = 0;
    int refreshes = 0;
    QAction copy(QStringLiteral("Copy"));
    copy.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QObject::connect(&copy, &QAction::triggered, [&] { ++windowCopies; });
    QAction refresh(QStringLiteral("Refresh"));
    refresh.setShortcut(QKeySequence(Qt::Key_F5));
    QObject::connect(&refresh, &QAction::triggered, [&] { ++refreshes; });
    widget->addAction(&copy);
    widget->addAction(&refresh);

    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("one \u00E9\n\u4E2D\ntw\u2713o"));
    EXPECT_EQ(windowCopies, 0);
    QTest::keyClick(widget, Qt::Key_F5);
    EXPECT_EQ(refreshes, 1);

    // Reading gives the clipboard's characters as they are, a NUL included.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("a\u20ACb\u2713c"));
    std::u16string text;
    ASSERT_TRUE(widget->ReadClipboardText(text));
    EXPECT_EQ(text, u"a\u20ACb\u2713c");
    EXPECT_TRUE(widget->ClipboardHasText());
    EXPECT_FALSE(widget->WriteClipboardText(u""));
}

TEST_F(EditViewWidgetTest, PasteTakesAnyBreakAndWritesTheDocumentsOwn) {
    Load("x\xC3\xA9\r\ny");
    view->PlaceAnchor(CPoint(1, 0));
    view->PlaceCursor(CPoint(1, 0));
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\nc"));
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(buffer.LineCount(), 4);
    EXPECT_EQ(buffer.Line(0), "xa");
    EXPECT_EQ(buffer.Line(1), "b");
    EXPECT_EQ(buffer.Line(2), "c\xC3\xA9");
    for (int line = 0; line < 3; ++line) EXPECT_EQ(buffer.LineBreakAt(line), LineBreak::CrLf);
    EXPECT_EQ(view->CursorPos(), CPoint(1, 2));
}

TEST_F(TextViewWidgetTest, ClickPlacesTheCaretAndShowsIt) {
    Load("alpha\r\nbeta\r\ngamma");
    // A steady caret, so that a grab always sees it.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2, 1));
    EXPECT_EQ(view->CursorPos(), CPoint(2, 1));
    EXPECT_FALSE(view->HasSelection());
    EXPECT_FALSE(widget->HasCapture());
    EXPECT_TRUE(widget->CaretShown());
    CPoint expected = view->TextToPoint(CPoint(2, 1));
    EXPECT_EQ(widget->CaretRect(), QRect(expected.x, expected.y, 2, view->LineHeight()));
    // It is painted over the text, in the text's colour, down the whole row.
    const QColor ink = ToQColor(view->ColorOf(CTextView::CI_NORMALTEXT));
    QImage image = Viewport()->grab().toImage();
    EXPECT_EQ(
        CountNear(image, QRect(expected.x, expected.y + view->LineHeight() - 2, 2, 2), ink, 0), 4);
    QApplication::setCursorFlashTime(flash);

    // Shift+click extends from the caret.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(4, 2));
    CPoint start, end;
    view->SelectionBounds(start, end);
    EXPECT_EQ(start, CPoint(2, 1));
    EXPECT_EQ(end, CPoint(4, 2));
}

TEST_F(TextViewWidgetTest, TheCaretBlinksAWhileAfterItMovesThenStaysLitUntilItMovesAgain) {
    Load("alpha\r\nbeta");
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(20);  // the blinks over in a moment
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 0));
    ASSERT_TRUE(widget->CaretShown());
    EXPECT_TRUE(widget->CaretBlinking());
    EXPECT_TRUE(WaitUntil([&] { return !widget->CaretBlinking(); }));
    EXPECT_TRUE(widget->CaretLit());

    // A move blinks it again; leaving the window stops it, and coming back starts it.
    QTest::keyClick(widget, Qt::Key_Right);
    EXPECT_TRUE(widget->CaretBlinking());
    neighbour->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return !widget->hasFocus(); }));
    EXPECT_FALSE(widget->CaretShown());
    EXPECT_FALSE(widget->CaretBlinking());
    widget->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return widget->CaretShown(); }));
    EXPECT_TRUE(widget->CaretBlinking());
    EXPECT_TRUE(WaitUntil([&] { return !widget->CaretBlinking(); }));
    EXPECT_TRUE(widget->CaretLit());
    QApplication::setCursorFlashTime(flash);
}

TEST_F(TextViewWidgetTest, DragSelectsAndAutoScrollsWhileTheMouseIsHeld) {
    Load(ManyLines(100));
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(1, 0));
    EXPECT_TRUE(widget->HasCapture());
    EXPECT_TRUE(widget->IsTimerRunning(CTextView::kDragTimerId));
    QTest::mouseMove(Viewport(), CellCentre(3, 2));
    EXPECT_EQ(view->CursorPos(), CPoint(3, 2));

    // Below the window the drag timer scrolls the text and extends the selection.
    QTest::mouseMove(Viewport(), QPoint(60, Viewport()->height() + 4));
    ASSERT_TRUE(WaitUntil([&] { return view->TopLine() >= 2; }));
    EXPECT_GT(view->CursorPos().y, 2);

    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(60, Viewport()->height() + 4));
    EXPECT_FALSE(widget->HasCapture());
    CPoint start, end;
    view->SelectionBounds(start, end);
    EXPECT_EQ(start, CPoint(1, 0));
    EXPECT_EQ(end, view->CursorPos());
    EXPECT_FALSE(widget->IsTimerRunning(CTextView::kDragTimerId));
}

TEST_F(TextViewWidgetTest, PointerFollowsMarginTextAndSelection) {
    Load("alpha beta");
    QTest::mouseMove(Viewport(), QPoint(5, 5));
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::BitmapCursor);  // the margin pointer
    QTest::mouseMove(Viewport(), CellCentre(2, 0));
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::IBeamCursor);
    view->SelectRange(CPoint(0, 0), CPoint(5, 0));
    QTest::mouseMove(Viewport(), CellCentre(3, 0));
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TextViewWidgetTest, GrabShowsTheTextOnTheCellGrid) {
    Load("XXXXXXXX\r\n\r\nX");
    QImage image = widget->viewport()->grab().toImage();
    const int h = view->LineHeight();
    const int w = view->CharWidth();
    const QColor text = ToQColor(view->ColorOf(CTextView::CI_NORMALTEXT));
    const QColor margin = ToQColor(view->ColorOf(CTextView::CI_SELMARGIN));
    const int m = view->MarginWidth();

    // Text colour in the cells of the first row, none right of them or on the empty row.
    EXPECT_GT(CountNear(image, QRect(m, 0, 8 * w, h), text, 60), 8 * 4);
    EXPECT_EQ(CountNear(image, QRect(m + 9 * w, 0, 5 * w, h), text, 60), 0);
    EXPECT_EQ(CountNear(image, QRect(m, h, 8 * w, h), text, 60), 0);
    // The third row has its one X in its first cell only.
    EXPECT_GT(CountNear(image, QRect(m, 2 * h, w, h), text, 60), 4);
    EXPECT_EQ(CountNear(image, QRect(m + w, 2 * h, 4 * w, h), text, 60), 0);
    // The margin is painted in its own colour from top to bottom.
    EXPECT_EQ(CountNear(image, QRect(0, 0, m, image.height()), margin, 0), m * image.height());
}

TEST_F(TextViewWidgetTest, VerticalBarIsDisabledNotHiddenWhenTheTextFits) {
    QScrollBar* bar = widget->verticalScrollBar();
    Load("short\r\ntext");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_TRUE(widget->horizontalScrollBar()->isVisible());

    Load(ManyLines(200));
    const int visible = view->VisibleLineCount();
    ASSERT_GT(visible, 2);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), 200 - visible);
    EXPECT_EQ(bar->pageStep(), visible);

    // The bar's requests go to the view, which moves the text and the thumb.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->TopLine(), visible - 1);
    EXPECT_EQ(bar->value(), visible - 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(view->TopLine(), visible - 2);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view->TopLine(), 200 - visible + 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setSliderPosition(10);  // dragging the thumb
    EXPECT_EQ(view->TopLine(), 10);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(view->TopLine(), 0);

    // One wheel notch down scrolls by three lines.
    QWheelEvent wheel(QPointF(50, 50), widget->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget->viewport(), &wheel);
    EXPECT_EQ(view->TopLine(), QApplication::wheelScrollLines());
    EXPECT_EQ(bar->value(), view->TopLine());

    // Text that fits again is shown from the top with the bar disabled, and the wheel
    // leaves it there.
    Load("short");
    EXPECT_EQ(view->TopLine(), 0);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_TRUE(bar->isVisible());
    QApplication::sendEvent(widget->viewport(), &wheel);
    EXPECT_EQ(view->TopLine(), 0);
}

// Scrolling moves the pixels on the screen and repaints only what it uncovers; the
// screen must then look exactly like a fresh paint of the view.
TEST_F(TextViewWidgetTest, ScrolledScreenMatchesAFreshPaint) {
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "row " + std::to_string(i) + std::string(i % 7 * 9, '.') + "|end\r\n";
    Load(text);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(3, 2));

    // Vertical scroll-bar requests paint at once (UpdateWindow); other scrolls later.
    auto screenMatchesPaint = [&](const char* step, bool paintedAtOnce = false) {
        if (!paintedAtOnce) QApplication::processEvents();
        EXPECT_EQ(OnScreen(), FreshPaint()) << step;
    };
    screenMatchesPaint("start");
    QScrollBar* vbar = widget->verticalScrollBar();
    QScrollBar* hbar = widget->horizontalScrollBar();
    vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    screenMatchesPaint("line down", true);
    vbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    screenMatchesPaint("page down", true);
    hbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    screenMatchesPaint("page right");  // the caret hides after the paint
    QTest::keyClick(widget, Qt::Key_Up, Qt::ControlModifier);
    screenMatchesPaint("Ctrl+Up");
    QTest::keyClick(widget, Qt::Key_PageDown, Qt::ShiftModifier);
    screenMatchesPaint("Shift+PageDown");
    hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    vbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    screenMatchesPaint("left and up");
    QApplication::setCursorFlashTime(flash);
}

// A paint of part of the window (a caret blink, a changed line) draws only the rows
// that meet it, and the screen still shows what a paint of everything shows.
TEST_F(TextViewWidgetTest, APaintOfPartOfTheWindowDrawsOnlyTheRowsItMeets) {
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    Load("zero\r\none\r\ntwo\r\nthree\r\nfour");
    Viewport()->repaint();
    const int h = view->LineHeight();

    view->paintedLines.clear();
    Viewport()->repaint(QRect(30, 2 * h + 1, 2, h - 2));
    EXPECT_EQ(view->paintedLines, std::vector<int>{2});

    view->paintedLines.clear();
    int endLine, endChar;
    buffer.InsertString(nullptr, 3, 0, "<b>", endLine, endChar);
    QApplication::processEvents();
    // The caret's row (the change refreshes the caret) and the changed row: this view's
    // parser ends every line in the same state, so the rows below keep their colours.
    EXPECT_EQ(view->paintedLines, (std::vector<int>{0, 3}));
    EXPECT_EQ(OnScreen(), FreshPaint());
    QApplication::setCursorFlashTime(flash);
}

// Whatever scrolls the text, the caret is drawn on its own line and column: the window
// carries it along with the pixels it moves, out of sight and back again.
TEST_F(EditViewWidgetTest, CaretStaysOnItsCellWhileTheTextScrolls) {
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // a steady caret, so the screen always shows it
    const int wheelLines = QApplication::wheelScrollLines();
    QApplication::setWheelScrollLines(3);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + std::string(90, '.') + "\r\n";
    QScrollBar* vbar = widget->verticalScrollBar();
    QScrollBar* hbar = widget->horizontalScrollBar();
    auto wheel = [&](int notches) {
        QWheelEvent event(QPointF(50, 50), Viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Viewport(), &event);
    };
    auto dragThumb = [&](QScrollBar* bar, std::vector<int> positions) {
        bar->setSliderDown(true);
        for (int at : positions) bar->setSliderPosition(at);
        bar->setSliderDown(false);
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(widget, k, modifiers);
    };
    // The last row the window shows whole.
    const int bottomRow = view->VisibleLineCount() - 1;
    ASSERT_GT(bottomRow, 4);

    struct Case {
        const char* name;
        CPoint start;  // where a click puts the caret first
        std::function<void()> scroll;
    };
    const Case cases[] = {
        {"wheel down one notch", {2, 5}, [&] { wheel(-1); }},
        {"wheel far down and back",
         {2, 5},
         [&] {
             wheel(-5);
             wheel(4);
         }},
        {"Ctrl+Down", {3, 5}, [&] { key(Qt::Key_Down, Qt::ControlModifier); }},
        {"Ctrl+Down twice, Ctrl+Up",
         {3, 5},
         [&] {
             key(Qt::Key_Down, Qt::ControlModifier);
             key(Qt::Key_Down, Qt::ControlModifier);
             key(Qt::Key_Up, Qt::ControlModifier);
         }},
        {"Enter on the bottom row", {4, bottomRow}, [&] { key(Qt::Key_Return); }},
        {"Undo far above",
         {0, 1},
         [&] {
             key(Qt::Key_X);
             key(Qt::Key_End, Qt::ControlModifier);
             key(Qt::Key_Z, Qt::ControlModifier);
         }},
        {"PageDown", {2, 3}, [&] { key(Qt::Key_PageDown); }},
        {"vertical thumb dragged",
         {1, 6},
         [&] {
             dragThumb(vbar, {40, 9, 4});
         }},
        {"horizontal thumb dragged",
         {20, 2},
         [&] {
             dragThumb(hbar, {30, 8});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(text);
        key(Qt::Key_Home, Qt::ControlModifier);
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier,
                          CellCentre(c.start.x, c.start.y));
        ASSERT_EQ(view->CursorPos(), c.start);
        const int top = view->TopLine();
        const int first = view->FirstColumn();

        c.scroll();
        ASSERT_TRUE(view->TopLine() != top || view->FirstColumn() != first) << "nothing scrolled";
        // Where the caret belongs, from the view's caret position, window origin and cell
        // size (the text has no tabs, so a character is a column).
        const CPoint cursor = view->CursorPos();
        const QRect expected(
            view->MarginWidth() + (cursor.x - view->FirstColumn()) * view->CharWidth(),
            (cursor.y - view->TopLine()) * view->LineHeight(), 2, view->LineHeight());
        ASSERT_TRUE(Viewport()->rect().contains(expected))
            << "the case leaves the caret out of sight";
        EXPECT_TRUE(widget->CaretShown());
        EXPECT_EQ(widget->CaretRect(), expected);
        // And the screen shows it there, with nothing left where it was.
        QApplication::processEvents();
        EXPECT_EQ(OnScreen(), FreshPaint());
    }
    QApplication::setCursorFlashTime(flash);
    QApplication::setWheelScrollLines(wheelLines);
}

TEST_F(TextViewWidgetTest, FocusShowsAndHidesTheCaret) {
    Load("abc");
    EXPECT_TRUE(widget->CaretShown());
    neighbour->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return !view->IsFocused(); }));
    EXPECT_FALSE(widget->CaretShown());
    widget->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return view->IsFocused(); }));
    EXPECT_TRUE(widget->CaretShown());
}

// --- the drawing pieces under the widget

TEST(TextViewWidgetFontTest, LogFontMapsToQtFonts) {
    LOGFONTA lf{};
    std::strcpy(lf.lfFaceName, "Courier New");
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    QFont font = QtFont::FromLogFont(lf);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Mono"));  // metric twin
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(QFontInfo(font).bold());
    EXPECT_TRUE(QFontInfo(font).italic());

    // A positive height is the whole cell.
    lf.lfHeight = 20;
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = 0;
    font = QtFont::FromLogFont(lf);
    int cell = QFontMetrics(font).height();
    EXPECT_LE(cell, 20);
    EXPECT_GE(cell, 17);
    EXPECT_FALSE(QFontInfo(font).bold());

    // "FixedSys" is the desktop's fixed font at its own size. What the text grid needs of
    // it is that every character is as wide as the cell the view measures ("X"), whatever
    // the font database says of its pitch.
    LOGFONTA fixed{};
    std::strcpy(fixed.lfFaceName, "FixedSys");
    fixed.lfWeight = FW_NORMAL;
    font = QtFont::FromLogFont(fixed);
    const QFont desktopFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(desktopFixed).family());
    EXPECT_GT(QFontMetrics(font).height(), 8);
    TextViewWidget widget;
    QtFont fixedFont(font);
    const int width = widget.MeasureText(&fixedFont, "X").cx;
    EXPECT_GT(width, 2);
    for (const char* c : {"i", "W", ".", "m", "0", "|", "@", " "})
        EXPECT_EQ(widget.MeasureText(&fixedFont, c).cx, width) << c;
}

class TextViewWidgetSurfaceTest : public testing::Test {
protected:
    static constexpr int kCell = 14;
    static constexpr int kRow = 20;

    TextViewWidgetSurfaceTest() : surface(10 * kCell, kRow, 1.0) {
        LOGFONTA lf{};
        std::strcpy(lf.lfFaceName, "Liberation Sans");  // proportional on purpose
        lf.lfHeight = -14;
        lf.lfWeight = FW_NORMAL;
        font = std::make_unique<QtFont>(QtFont::FromLogFont(lf));
        surface.FillSolidRect(CRect(0, 0, 10 * kCell, kRow), RGB(0, 255, 0));
        surface.SelectFont(font.get());
        surface.SetTextColor(RGB(0, 0, 0));
        surface.SetBkColor(RGB(255, 255, 255));
    }

    // Dark pixels inside cell `i`.
    int InkInCell(int i) const {
        return CountNear(surface.Image(), QRect(i * kCell, 0, kCell, kRow), Qt::black, 100);
    }

    std::unique_ptr<QtFont> font;
    QtOffscreenSurface surface;
};

TEST_F(TextViewWidgetSurfaceTest, DrawCellTextPutsEachCharacterInItsCell) {
    surface.DrawCellText(0, 0, kCell, kRow, U"W.iW", CRect(0, 0, 10 * kCell, kRow));
    const QImage& image = surface.Image();
    for (int i : {0, 1, 2, 3}) EXPECT_GT(InkInCell(i), 0) << "cell " << i;
    // The wide letters sit in cells 0 and 3 whatever the widths of '.' and 'i'.
    EXPECT_GT(InkInCell(3), 2 * InkInCell(2));
    // Every cell is opaque for the full row height; nothing is painted after the text.
    EXPECT_EQ(image.pixel(4 * kCell - 1, kRow - 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(4 * kCell + 1, 0), qRgb(0, 255, 0));
}

TEST_F(TextViewWidgetSurfaceTest, DrawCellTextIsClipped) {
    surface.DrawCellText(0, 0, kCell, kRow, U"WWWW", CRect(kCell, 0, 2 * kCell, kRow));
    EXPECT_EQ(InkInCell(0), 0);
    EXPECT_GT(InkInCell(1), 0);
    EXPECT_EQ(InkInCell(2), 0);
    EXPECT_EQ(surface.Image().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(surface.Image().pixel(2 * kCell, 0), qRgb(0, 255, 0));
}

TEST_F(TextViewWidgetSurfaceTest, OffscreenRowBlitsAndMarginIconsAreTransparent) {
    TextViewWidget widget;
    auto icons = widget.LoadImageList(IDB_MARGIN_ICONS);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->Count(), 14);
    EXPECT_EQ(widget.LoadImageList(IDB_MARGIN_ICONS + 1), nullptr);

    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::red);
    QPainter painter(&target);
    QtSurface screen(painter);
    auto row = screen.CreateCompatible(20, 16);
    row->FillSolidRect(CRect(0, 0, 20, 16), RGB(0, 0, 255));
    row->DrawImage(*icons, 3, 2, 0);  // bookmark 1
    screen.Blit(*row, 10, 2);
    painter.end();
    EXPECT_EQ(target.pixel(5, 5), qRgb(255, 0, 0));                // outside the blit
    EXPECT_EQ(target.pixel(10, 2), qRgb(0, 0, 255));               // white of the icon: transparent
    EXPECT_NE(target.pixel(10 + 2 + 4, 2 + 11), qRgb(0, 0, 255));  // the ribbon
}

// Ctrl+G asks in a dialog of the desktop's, offering the caret's line.
TEST_F(EditViewWidgetTest, CtrlGAsksForTheLineInADialogAndGoesThere) {
    Load("zero\none\ntwo\nthree\nfour");
    QString label;
    int offered = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        label = dialog->labelText();
        offered = dialog->intValue();
        dialog->setIntValue(4);
        dialog->accept();
    });
    poll.start(10);
    QTest::keyClick(widget, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(label.toStdString(), "&Line number (1 - 5):");
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(view->CursorPos(), CPoint(0, 3));
}

// An input method's text: shown while composed, with the buffer untouched; typed as one
// step when committed; told where the caret is and what is around it.
TEST_F(EditViewWidgetTest, AnInputMethodComposesAtTheCaretAndCommitsAsOneStep) {
    EXPECT_TRUE(widget->testAttribute(Qt::WA_InputMethodEnabled));
    Load("\xC3\xA9t\xC3\xA9\nxyz");  // "été"
    view->PlaceCursor(CPoint(5, 0));
    EXPECT_TRUE(widget->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    const QRect caret = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const CPoint at = view->TextToPoint(CPoint(5, 0));
    EXPECT_EQ(caret.topLeft(), widget->viewport()->mapTo(widget, QPoint(at.x, at.y)));
    EXPECT_GT(caret.height(), 0);

    QInputMethodEvent composing(QString::fromUtf8("zh\xC5\x8Dng"),
                                {{QInputMethodEvent::Cursor, 2, 1, {}}});
    QApplication::sendEvent(widget, &composing);
    EXPECT_EQ(widget->PreeditText(), QString::fromUtf8("zh\xC5\x8Dng"));
    EXPECT_EQ(buffer.Line(0), "\xC3\xA9t\xC3\xA9") << "composing changes no byte";
    EXPECT_FALSE(buffer.IsTextModified());

    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"));  // 中文
    QApplication::sendEvent(widget, &commit);
    EXPECT_TRUE(widget->PreeditText().isEmpty());
    EXPECT_EQ(buffer.Line(0), "\xC3\xA9t\xC3\xA9\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(view->CursorPos(), CPoint(11, 0));
    EXPECT_EQ(widget->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
    CPoint undone;
    ASSERT_TRUE(buffer.Undo(undone));
    EXPECT_EQ(buffer.Line(0), "\xC3\xA9t\xC3\xA9") << "one step";

    // Overwrite mode: each committed character over one under the caret.
    view->PlaceCursor(CPoint(0, 1));
    QTest::keyClick(widget, Qt::Key_Insert);
    ASSERT_TRUE(view->IsOverwriteMode());
    QInputMethodEvent over;
    over.setCommitString(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"));
    QApplication::sendEvent(widget, &over);
    EXPECT_EQ(buffer.Line(1), "\xE4\xB8\xAD\xE6\x96\x87z");
}

// On a long line the method is told only the text around the caret.
TEST_F(EditViewWidgetTest, AnInputMethodSeesTheTextAroundTheCaretOfALongLine) {
    Load(std::string(1 << 20, 'a'));
    view->PlaceCursor(CPoint(500000, 0));
    const QString around = widget->inputMethodQuery(Qt::ImSurroundingText).toString();
    EXPECT_LE(around.size(), 4096);
    const int cursor = widget->inputMethodQuery(Qt::ImCursorPosition).toInt();
    EXPECT_GT(cursor, 0);
    EXPECT_LT(cursor, around.size());
}

// What a screen reader reads through the accessibility bus: the text, the caret and the
// selection by character, text by line and word, and the events as the caret moves and
// the text changes.
std::vector<std::pair<QAccessible::Event, int>>& AccessibilityEvents() {
    static std::vector<std::pair<QAccessible::Event, int>> events;
    return events;
}

TEST_F(EditViewWidgetTest, AssistiveTechnologyReadsTheTextCaretAndChanges) {
    Load("<p>one two</p>\r\n\xC3\xA9t\xC3\xA9");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_TRUE(a->state().editable && a->state().multiLine);
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(a->editableTextInterface(), nullptr);
    EXPECT_EQ(text->characterCount(), 18);  // 14 + one break + 3
    EXPECT_EQ(text->text(0, 18), QString::fromUtf8("<p>one two</p>\n\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(a->text(QAccessible::Value), text->text(0, 18)) << "a small text is its value";
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(16, QAccessible::LineBoundary, &start, &end),
              QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(15, 18));
    EXPECT_EQ(text->textAtOffset(4, QAccessible::WordBoundary, &start, &end), "one");
    EXPECT_EQ(text->textAfterOffset(4, QAccessible::WordBoundary, &start, &end), " ");
    EXPECT_EQ(text->textBeforeOffset(16, QAccessible::LineBoundary, &start, &end),
              "<p>one two</p>\n");
    EXPECT_EQ(text->textAtOffset(16, QAccessible::CharBoundary, &start, &end), "t");

    // The events as a screen reader's bridge would get them (the test platform has none).
    TextViewWidget::SetAccessibilityEventSink([](QAccessibleEvent* event) {
        int value = 0;
        if (event->type() == QAccessible::TextCaretMoved)
            value = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        if (event->type() == QAccessible::TextInserted)
            value = static_cast<QAccessibleTextInsertEvent*>(event)->changePosition();
        AccessibilityEvents().emplace_back(event->type(), value);
    });
    AccessibilityEvents().clear();
    const auto& seen = AccessibilityEvents();
    const auto has = [&](QAccessible::Event type, int value) {
        return std::find(seen.begin(), seen.end(), std::make_pair(type, value)) != seen.end();
    };
    // Told once the key's change is complete.
    QTest::keyClick(widget, Qt::Key_End);
    EXPECT_TRUE(QTest::qWaitFor([&] { return has(QAccessible::TextCaretMoved, 14); }, 2000));
    QTest::keyClicks(widget, "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return has(QAccessible::TextCaretMoved, 15); }, 2000));
    TextViewWidget::SetAccessibilityEventSink(nullptr);
    EXPECT_EQ(text->characterCount(), 19);
    EXPECT_EQ(text->cursorPosition(), 15);
    EXPECT_TRUE(has(QAccessible::TextInserted, 14));

    // The caret and the selection are set through it too, and text edited.
    text->setCursorPosition(18);  // the line below now starts at 16
    EXPECT_EQ(view->CursorPos(), CPoint(3, 1));
    text->setSelection(0, 3, 6);
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(3, 6));
    a->editableTextInterface()->replaceText(3, 6, "three");
    EXPECT_EQ(buffer.Line(0), "<p>three two</p>x");
}

// The caret is drawn in the text's own colour (made to read on its background); in
// overwrite mode it is a block over the character cell, inverting it, so the two modes
// are told apart.
class RedInkView : public CEditView {
public:
    using CEditView::CEditView;
    COLORREF ColorOf(int index) const override {
        return index == CI_NORMALTEXT ? RGB(200, 0, 0) : CEditView::ColorOf(index);
    }
};
using RedInkWidgetTest = WidgetFixture<RedInkView>;

TEST_F(RedInkWidgetTest, TheCaretTakesTheTextColourAndIsABlockWhenTypingOver) {
    Load("alpha\r\nbeta");
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    view->PlaceCursor(CPoint(2, 1));
    const CPoint at = view->TextToPoint(CPoint(2, 1));
    EXPECT_EQ(widget->CaretRect(), QRect(at.x, at.y, 2, view->LineHeight()));
    const QImage insert = Viewport()->grab().toImage();
    EXPECT_EQ(CountNear(insert, QRect(at.x, at.y + 1, 2, 2), QColor(200, 0, 0), 0), 4);

    QTest::keyClick(widget, Qt::Key_Insert);
    ASSERT_TRUE(view->IsOverwriteMode());
    EXPECT_EQ(widget->CaretRect(), QRect(at.x, at.y, view->CharWidth(), view->LineHeight()));
    const QColor background = ToQColor(view->ColorOf(CTextView::CI_BKGND));
    const QColor inverted(255 - background.red(), 255 - background.green(),
                          255 - background.blue());
    const QImage block = Viewport()->grab().toImage();
    EXPECT_EQ(CountNear(block, QRect(at.x + view->CharWidth() - 2, at.y + view->LineHeight() - 2, 2, 2),
                        inverted, 0),
              4);
    QTest::keyClick(widget, Qt::Key_Insert);
    EXPECT_EQ(widget->CaretRect().width(), 2);
    QApplication::setCursorFlashTime(flash);
}

}  // namespace
