// The message box the views show: buttons and icon from its type, the answer from the
// button pressed, the text as it is.
#include "platform/qt/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/window_host.h"

namespace {

// ShowMessageBox doesn't return until the box is answered, so a timer started beforehand presses
// the button from inside the box's own event loop. The callback copies what the box showed into
// locals, which are compared once the call is back.
TEST(MessageBoxTest, TheTypeChoosesButtonsAndIconAndThePressedButtonIsAnswered) {
    struct Case {
        const char* name;
        int type;
        // Must be one of `buttons`, because QMessageBox::button() returns null for a button the
        // box lacks.
        QMessageBox::StandardButton press;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        int answer;
    };
    const Case cases[] = {
        {"OK", MB_OK, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, IDOK},
        {"information", MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Cancel,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information, IDCANCEL},
        {"warning", MB_YESNOCANCEL | MB_ICONEXCLAMATION, QMessageBox::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, IDNO},
        {"question", MB_YESNO, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::NoIcon, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        QString title;
        // Starts as a value other than the expected PlainText, so the check below passes only if
        // the callback has read the box.
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Answers the box once it is up, keeping what it showed.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer may fire before the box is the active modal widget; the next tick, 10 ms
            // later, tries again.
            if (!box) return;
            // Stopped before the click, so that no later tick answers a second time.
            poll.stop();
            text = box->text();
            title = box->windowTitle();
            format = box->textFormat();
            buttons = box->standardButtons();
            icon = box->icon();
            box->button(c.press)->click();
        });
        poll.start();
        // The three bytes E2 9C 93 are UTF-8 for the single character U+2713, which the box must
        // show as one character.
        const int answer = ShowMessageBox(nullptr, "<b>5 > 4</b> \xE2\x9C\x93", "", c.type);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(text, QString::fromUtf8("<b>5 > 4</b> \u2713"));
        EXPECT_EQ(format, Qt::PlainText) << "the user's HTML is shown as it is";
        EXPECT_EQ(title, QApplication::applicationDisplayName());
    }
}

}  // namespace
