#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include "editor/text_buffer.h"
#include "html/view_html_src.h"
#include "options/syntax_settings.h"
#include "platform/qt/text_view_widget.h"
#include "res/command_ids.h"

namespace {

// The source view's context menu, asked for from the keyboard: it shows menu 132 and
// the chosen command runs once.
TEST(SourceContextMenuTest, KeyboardMenuShowsTheSourceCommandsAndRunsTheChosenOne) {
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
            texts << a->text();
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
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                            widget.mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&widget, &event);

    EXPECT_EQ(texts, (QStringList{"Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", "Undo\tCtrl+Z",
                                  "Redo\tCtrl+Y"}));
    EXPECT_EQ(shownAt, QPoint(5, 5));
    EXPECT_EQ(QApplication::clipboard()->text(), "<p>abc</p>");
    EXPECT_EQ(buffer.GetWholeText(), "<p>abc</p>");
}

}  // namespace
