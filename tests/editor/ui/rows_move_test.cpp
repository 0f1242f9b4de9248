// Lines that come or go in the real window: rows below the change move as pixels when
// their colours stay, and are painted again when the change alters their colours. Either
// way the screen must show what a paint of everything shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "editor/text/text_buffer.h"
#include "editor/ui/text_view_widget.h"
#include "html/view_html_src.h"
#include "options/syntax_settings.h"

namespace {

class RowsMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        flash = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);  // a steady caret, the same in both images
        SyntaxSettings::ResetTags(settings.tagNames);
        std::string text;
        for (int i = 0; i < 80; ++i)
            text += "<p class=\"c" + std::to_string(i) + "\">row " + std::to_string(i) +
                    (i % 9 == 4 ? " <!-- a comment -->" : "") + " <b>bold</b>\r\n";
        buffer.InitEmpty();
        buffer.LoadWholeText(nullptr, text);
        view = &widget.CreateView<CViewHTMLSrc>(settings, &buffer);
        widget.InitialUpdate();
        widget.resize(520, 300);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        widget.activateWindow();
        widget.setFocus();
        view->OnVScroll(SB_THUMBTRACK, 20);
        QApplication::processEvents();
    }
    void TearDown() override { QApplication::setCursorFlashTime(flash); }

    void ClickAt(int x, int line) {
        CPoint p = view->TextToPoint(CPoint(x, line));
        QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(p.x + 1, p.y + view->LineHeight() / 2));
    }
    QImage OnScreen() {
        QWidget* viewport = widget.viewport();
        const QPoint origin = viewport->mapTo(&widget, QPoint(0, 0));
        return widget.screen()
            ->grabWindow(widget.winId(), origin.x(), origin.y(), viewport->width(),
                         viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage FreshPaint() {
        return widget.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    int flash = 0;
    SyntaxSettings settings;
    CTextBuffer buffer;
    TextViewWidget widget;
    CViewHTMLSrc* view = nullptr;
};

TEST_F(RowsMoveTest, TheScreenShowsWhatAFreshPaintShowsAfterLinesComeAndGo) {
    auto step = [&](const char* name, auto action) {
        action();
        QApplication::processEvents();
        EXPECT_EQ(OnScreen(), FreshPaint()) << name;
    };
    step("Enter in a plain line", [&] {
        ClickAt(5, 25);
        QTest::keyClick(&widget, Qt::Key_Return);
    });
    step("Backspace joins the lines again", [&] { QTest::keyClick(&widget, Qt::Key_Backspace); });
    step("Enter inside a tag's quoted value", [&] {
        ClickAt(12, 27);
        QTest::keyClick(&widget, Qt::Key_Return);
    });
    step("Delete at a line's end", [&] {
        ClickAt(40, 30);
        QTest::keyClick(&widget, Qt::Key_End);
        QTest::keyClick(&widget, Qt::Key_Delete);
    });
    step("a comment opened: every row below changes colour", [&] {
        ClickAt(0, 26);
        QTest::keyClicks(&widget, "<!--");
        QTest::keyClick(&widget, Qt::Key_Return);
    });
    step("three lines pasted", [&] {
        QGuiApplication::clipboard()->setText(QStringLiteral("<i>x</i>\ny\n\"z"));
        ClickAt(3, 33);
        QTest::keyClick(&widget, Qt::Key_V, Qt::ControlModifier);
    });
    step("the paste undone", [&] { QTest::keyClick(&widget, Qt::Key_Z, Qt::ControlModifier); });
    step("Enter at the last row, the window scrolls", [&] {
        ClickAt(2, view->TopLine() + view->VisibleLineCount() - 1);
        QTest::keyClick(&widget, Qt::Key_Return);
    });
}

// Counts the paints a widget gets, and the area they cover.
class PaintCount : public QObject {
public:
    int paints = 0;
    QRect area;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            area |= static_cast<QPaintEvent*>(event)->rect();
        }
        return false;
    }
};

// A line more in a long text moves the thumb by no pixel: the bar is not painted again
// for it. A change it shows (a page down, the thumb reaching the end) is painted, and the
// bar on the screen is the bar a fresh paint gives.
TEST_F(RowsMoveTest, TheScrollBarPaintsOnlyWhenWhatItShowsChanges) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "<p>line</p>\n";
    buffer.LoadWholeText(nullptr, text);
    QApplication::processEvents();
    QScrollBar* bar = widget.verticalScrollBar();
    PaintCount count;
    bar->installEventFilter(&count);
    auto barOnScreen = [&] {
        const QPoint origin = bar->mapTo(&widget, QPoint(0, 0));
        return widget.screen()
            ->grabWindow(widget.winId(), origin.x(), origin.y(), bar->width(), bar->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    auto freshBar = [&] { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); };

    ClickAt(0, view->TopLine() + 3);
    QApplication::processEvents();
    count.paints = 0;
    for (int i = 0; i < 5; ++i) QTest::keyClick(&widget, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(bar->maximum() + bar->pageStep() - 1, buffer.LineCount() - 1);

    // Leaving the top paints the thumb and the arrow there again, not the whole bar.
    count.area = QRect();
    QTest::keyClick(&widget, Qt::Key_PageDown);
    QApplication::processEvents();
    EXPECT_GT(count.paints, 0);
    EXPECT_LT(count.area.height(), bar->height() / 2);
    EXPECT_EQ(barOnScreen(), freshBar());
    // A thumb that moves a little is painted again only around where it was and is.
    count.paints = 0;
    count.area = QRect();
    for (int i = 0; i < 100 && count.paints == 0; ++i) {
        QTest::keyClick(&widget, Qt::Key_PageDown);
        QApplication::processEvents();
    }
    EXPECT_GT(count.paints, 0);
    EXPECT_LT(count.area.height(), bar->height() / 2);
    EXPECT_EQ(barOnScreen(), freshBar());
    QTest::keyClick(&widget, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(barOnScreen(), freshBar());
    QTest::keyClick(&widget, Qt::Key_Up);
    QTest::keyClick(&widget, Qt::Key_PageUp);
    QApplication::processEvents();
    EXPECT_EQ(barOnScreen(), freshBar());
    QTest::keyClick(&widget, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(barOnScreen(), freshBar());
}

}  // namespace
