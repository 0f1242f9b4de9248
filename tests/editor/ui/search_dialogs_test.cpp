// The Find and Replace dialogs driven through the real widget: keys open them, typing and
// buttons act on the document, Escape closes them, and the settings keep the fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "editor/text/text_buffer.h"
#include "editor/ui/find_dialog.h"
#include "editor/ui/replace_dialog.h"
#include "html/view_html_src.h"
#include "options/syntax_settings.h"
#include "platform/memory_profile.h"
#include "editor/ui/text_view_widget.h"

namespace {

// Runs each step on the modal window that is up when its turn comes (a step's modal
// may open the next one from inside its own event loop); the count of steps run.
std::shared_ptr<int> OnModals(std::vector<std::function<void(QWidget*)>> steps) {
    // Shared, because the slot below goes on using the counter after this function has returned,
    // while the caller reads it once the dialog is gone.
    auto ran = std::make_shared<int>(0);
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto last = std::make_shared<QWidget*>(nullptr);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal window gets one step for as long as it stays in front, however often the timer
        // fires. A dialog that returns after its message box counts as new, because the box was
        // the last one seen: dialog, box, dialog makes three steps.
        if (!modal || modal == *last || *ran >= int(steps.size())) {
            if (*ran >= int(steps.size())) timer->deleteLater();
            return;
        }
        *last = modal;
        // The counter goes up before the step runs, so a step still in progress already counts as
        // run.
        steps[std::size_t((*ran)++)](modal);
    });
    timer->start();
    // Ends the polling after 20 seconds if some modal never came up. The timer is also the context
    // object, so this call is dropped when the timer has been deleted earlier.
    QTimer::singleShot(20000, timer, [timer] { timer->deleteLater(); });
    return ran;
}

// Presses Escape on the modal window once `steps` steps of OnModals have run: the dialog,
// back as the modal after its message was answered.
void EscapeAfter(const std::shared_ptr<int>& ran, int steps) {
    // Polls with a timer of its own, as the test itself is held up in the key click that opened
    // the dialog.
    auto* closer = new QTimer;
    QObject::connect(closer, &QTimer::timeout, [ran, closer, steps] {
        if (*ran < steps) return;
        closer->deleteLater();
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    closer->start(10);
}

// The text is compared with its ampersand, so a caller must write "Replace &All", mnemonic
// included.
QPushButton* Button(QWidget* dialog, const QString& text) {
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// A click toggles the box, so this ticks it only if it was clear before.
void Check(QWidget* dialog, const QString& text) {
    for (auto* box : dialog->findChildren<QCheckBox*>())
        if (box->text() == text) return box->click();
    ADD_FAILURE() << "no check box " << text.toStdString();
}

// Members are destroyed in reverse order, so the widget goes before the buffer, settings and
// profile that its view was given. Keep it declared after them.
class SearchDialogsTest : public ::testing::Test {
protected:
    SyntaxSettings settings;
    CTextBuffer buffer;
    MemoryProfile profile;
    TextViewWidget widget;
    CViewHTMLSrc* view = nullptr;

    void Open(std::string_view text) {
        SyntaxSettings::ResetTags(settings.tagNames);
        buffer.InitEmpty();
        buffer.LoadWholeText(nullptr, text);
        view = &widget.CreateView<CViewHTMLSrc>(settings, &buffer);
        // The profile is set before any key is sent, so the dialogs' fields are kept in memory
        // where a test can read them.
        view->Search().SetProfile(&profile);
        widget.InitialUpdate();
        widget.resize(500, 200);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        widget.setFocus();
    }
    // Both ends come as one pair, to be compared in a single check; x is the column and y the
    // line.
    std::pair<CPoint, CPoint> Selection() {
        CPoint start, end;
        view->SelectionBounds(start, end);
        return {start, end};
    }
};

TEST_F(SearchDialogsTest, CtrlFFindsAndF3RepeatsUntilTextNotFound) {
    Open("one two\r\ntwo 100%s two");
    QString message;
    auto ran = OnModals({
        [](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, "TWO");
            Check(dialog, "Match &whole word only");
            QTest::keyClick(edit, Qt::Key_Return);              // Find Next
        },
    });
    // The steps have to be lined up before this key: the dialog runs its own event loop inside the
    // key click, which returns only when the dialog has closed.
    QTest::keyClick(&widget, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(*ran, 1);
    // "TWO" finds "two", as case is ignored unless asked for, while the profile keeps the text as
    // it was typed.
    EXPECT_EQ(Selection(), std::make_pair(CPoint(4, 0), CPoint(7, 0)));
    EXPECT_EQ(profile.GetString("Editor\\Find", "FindWhat", ""), "TWO");
    EXPECT_EQ(profile.GetInt("Editor\\Find", "WholeWord", 0), 1);

    QTest::keyClick(&widget, Qt::Key_F3);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(0, 1), CPoint(3, 1)));
    QTest::keyClick(&widget, Qt::Key_F3);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(10, 1), CPoint(13, 1)));

    // A "%s" in the searched text, and a character beyond ASCII, are shown as typed.
    ran = OnModals({
        [](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>();
            edit->setText(QStringLiteral("100%s caf\u00E9!"));
            // Escape closes the dialog without a search, yet the F3 below looks for the new text,
            // so the field is taken over even then.
            QTest::keyClick(edit, Qt::Key_Escape);
        },
        [&message](QWidget* box) {
            message = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        },
    });
    QTest::keyClick(&widget, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(&widget, Qt::Key_F3);
    // One step was for the dialog that Ctrl+F opened and one for the message box that F3 opened.
    EXPECT_EQ(*ran, 2);
    EXPECT_EQ(message, QStringLiteral("Text Not Found\n100%s caf\u00E9!"));
    EXPECT_EQ(Selection(), std::make_pair(CPoint(10, 1), CPoint(13, 1))) << "left alone";
}

TEST_F(SearchDialogsTest, CtrlHReplacesInTheSelectionAndKeepsTheFields) {
    Open("<b>a</b>\r\n<b>b</b>\r\n<b>c</b>");
    // Covers the second and third lines whole, each 8 characters long, and leaves the first
    // outside.
    view->SelectRange(CPoint(0, 1), CPoint(8, 2));
    view->PlaceAnchor(CPoint(0, 1));
    view->PlaceCursor(CPoint(8, 2));
    auto ran = OnModals({
        [](QWidget* dialog) {
            auto edits = dialog->findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 2);
            EXPECT_TRUE(dialog->findChildren<QRadioButton*>().front()->isChecked())
                << "Selection is chosen";
            QTest::keyClicks(edits[0], "b");
            QTest::keyClicks(edits[1], "strong");
            Check(dialog, "Match &whole word only");
            // Clicked from the event loop: the message it opens needs this step to end.
            QTimer::singleShot(0, Button(dialog, "Replace &All"), &QPushButton::click);
        },
        [](QWidget* box) { qobject_cast<QMessageBox*>(box)->accept(); },
        [](QWidget*) {},  // back to the dialog
    });
    // The third step does nothing; its running shows that the message was answered and the dialog
    // is in front again, ready for Escape.
    EscapeAfter(ran, 3);
    QTest::keyClick(&widget, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(*ran, 3);
    EXPECT_EQ(buffer.Line(0), "<b>a</b>") << "outside the selection";
    // Tag names count as whole words here, so this line has three replacements and the next one
    // two.
    EXPECT_EQ(buffer.Line(1), "<strong>strong</strong>");
    EXPECT_EQ(buffer.Line(2), "<strong>c</strong>");
    // The selection grows with its text: the last line went from 8 to 18 characters, and the end
    // moved along.
    EXPECT_EQ(Selection(), std::make_pair(CPoint(0, 1), CPoint(18, 2)));
    EXPECT_EQ(profile.GetString("Editor\\Replace", "FindWhat", ""), "b");
    EXPECT_EQ(profile.GetString("Editor\\Replace", "ReplaceWith", ""), "strong");
    EXPECT_EQ(profile.GetInt("Editor\\Replace", "WholeWord", 0), 1);

    CPoint caret;
    // A single undo takes back all five replacements, on both lines.
    ASSERT_TRUE(buffer.Undo(caret));
    EXPECT_EQ(buffer.Line(1), "<b>b</b>");
    EXPECT_EQ(buffer.Line(2), "<b>c</b>");
}

TEST_F(SearchDialogsTest, ReplaceAllTellsHowManyInTheStatusBarBesideTextNotFound) {
    QMainWindow main;
    // The main window supplies the status bar in which the count is shown.
    main.setCentralWidget(&widget);
    main.show();
    Open("<b>a</b>\r\n<b>b</b>");
    auto ran = OnModals({
        [](QWidget* dialog) {
            auto edits = dialog->findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 2);
            QTest::keyClicks(edits[0], "b");
            QTest::keyClicks(edits[1], "i");
            QTimer::singleShot(0, Button(dialog, "Replace &All"), &QPushButton::click);
        },
        [](QWidget* box) {
            EXPECT_TRUE(qobject_cast<QMessageBox*>(box)->text().startsWith("Text Not Found"));
            qobject_cast<QMessageBox*>(box)->accept();
        },
        [](QWidget*) {},
    });
    EscapeAfter(ran, 3);
    QTest::keyClick(&widget, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(*ran, 3);
    EXPECT_EQ(buffer.GetWholeText(), "<i>a</i>\r\n<i>i</i>");
    // Nothing is selected, so the whole text is searched: two in the first line and three in the
    // second.
    EXPECT_EQ(main.statusBar()->currentMessage().toStdString(), "5 replaced");
    // A main window deletes its central widget, but this one is a member of the fixture, so it
    // must be taken out before the window goes out of scope.
    main.takeCentralWidget();

    // A default-constructed QLocale copies the current default. That default is global to the
    // program, so it is put back after the loop for the tests that follow.
    const QLocale before;
    const std::pair<QLocale, const char*> grouped[] = {
        {QLocale::c(), "1,855,588 replaced"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,855,588 replaced"},
        {QLocale(QLocale::German, QLocale::Germany), "1.855.588 replaced"},
    };
    // The number is grouped by the default locale at the time of the call, with points for German.
    // The C locale is expected to group with commas, like American English.
    for (const auto& [locale, text] : grouped) {
        QLocale::setDefault(locale);
        EXPECT_EQ(ReplaceDialog::ReplacedMessage(1855588).toStdString(), text);
    }
    QLocale::setDefault(before);
}

}  // namespace
