#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>

#include "editor/text/text_buffer.h"
#include "html/view_html_src.h"
#include "options/syntax_settings.h"
#include "editor/ui/text_view_widget.h"
#include "res/command_ids.h"

namespace {

// One way of asking for the context menu, and where the menu then shows (viewport
// coordinates).
struct MenuRequest {
    const char* name;
    std::function<void(TextViewWidget&)> ask;
    QPoint shownAt;
};

void PrintTo(const MenuRequest& request, std::ostream* os) { *os << request.name; }

class SourceContextMenuTest : public testing::TestWithParam<MenuRequest> {};

// The source view's context menu shows menu 132 however it is asked for, and the chosen
// command runs once.
TEST_P(SourceContextMenuTest, ShowsTheSourceCommandsAndRunsTheChosenOne) {
    SyntaxSettings settings;
    SyntaxSettings::ResetTags(settings.tagNames);
    CTextBuffer buffer;
    buffer.InitEmpty();
    buffer.LoadWholeText(nullptr, "<p>abc</p>");

    TextViewWidget widget;
    auto& view = widget.CreateView<CViewHTMLSrc>(settings, &buffer);
    widget.InitialUpdate();
    widget.resize(400, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    view.OnCommand(ID_EDIT_SELECT_ALL);
    QApplication::clipboard()->clear();

    QStringList texts;
    QPoint shownAt;
    // The menu runs its own event loop: look for it from a timer, and give up (closing
    // every popup) rather than hang if it never shows.
    int tries = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (++tries > 300) poll.stop();
            return;
        }
        poll.stop();
        shownAt = widget.viewport()->mapFromGlobal(menu->pos());
        QAction* copy = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            texts << a->text() + QLatin1Char('\t') + a->shortcut().toString();
            if (a->data().toInt() == ID_EDIT_COPY) copy = a;
        }
        if (copy) {
            // As a user would: highlight the item, then press Enter.
            menu->setActiveAction(copy);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        }
        if (menu->isVisible()) menu->close();
    });
    poll.start();
    GetParam().ask(widget);
    // A request that never reaches the view shows no menu: stop looking.
    poll.stop();

    EXPECT_EQ(texts, (QStringList{"Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", "Undo\tCtrl+Z",
                                  "Redo\tCtrl+Y"}));
    EXPECT_EQ(shownAt, GetParam().shownAt);
    EXPECT_EQ(QApplication::clipboard()->text(), "<p>abc</p>");
    EXPECT_EQ(buffer.GetWholeText(), "<p>abc</p>");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SourceContextMenuTest,
    testing::Values(
        // The window system turns the Menu key into a keyboard context menu event.
        MenuRequest{"MenuKey",
                    [](TextViewWidget& widget) {
                        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                                widget.mapToGlobal(QPoint(0, 0)));
                        QApplication::sendEvent(&widget, &event);
                    },
                    QPoint(5, 5)},
        // Shift+F10 reaches the view as a key.
        MenuRequest{"ShiftF10",
                    [](TextViewWidget& widget) {
                        QTest::keyClick(&widget, Qt::Key_F10, Qt::ShiftModifier);
                    },
                    QPoint(5, 5)},
        // Through the window, where Qt makes the context menu event of a right click.
        MenuRequest{"RightClick",
                    [](TextViewWidget& widget) {
                        const QPoint at = widget.viewport()->mapTo(&widget, QPoint(60, 12));
                        QTest::mouseClick(widget.windowHandle(), Qt::RightButton, Qt::NoModifier,
                                          at);
                    },
                    QPoint(60, 12)}),
    [](const testing::TestParamInfo<MenuRequest>& info) { return std::string(info.param.name); });

}  // namespace
