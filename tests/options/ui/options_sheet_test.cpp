/*
 * Drives the options sheet as a user would and checks what its colour, tag and editing pages show,
 * hold as a working copy and hand over on Apply or OK. The fixture sets up SyntaxSettings on an
 * in-memory profile, records each notification to a listener and opens the sheet on a chosen page.
 * Tests click, type or press mnemonics, then compare the working copy, the settings and the
 * profile. A click that opens a modal dialog does not return until the dialog closes, so its
 * answer is arranged with WhenModal beforehand. Separate checks cover the conversion between QFont
 * and LOGFONTA.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "options/syntax_settings.h"
#include "options/ui/dlg_options.h"
#include "options/ui/font_choice.h"
#include "options/ui/page_colors.h"
#include "options/ui/page_editing.h"
#include "options/ui/page_tags.h"
#include "options/ui/styled_label.h"
#include "platform/code_page.h"
#include "platform/memory_profile.h"
#include "platform/qt/qt_font.h"
#include "support/options_ui_support.h"

namespace {

using optionstest::WhenModal;

// The slot listed as "Comment"; its values are stored under "Syntax Coloring\\7".
constexpr int kComment = 7;
// Three different channels, so red and blue swapped on the way through QColor would be noticed.
constexpr COLORREF kChosen = RGB(12, 34, 200);

class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.InitializeFromStore(profile, "Marrowick");
        // Added after the settings were initialised, so the count covers only what the sheet does.
        settings.AddListener([this](unsigned parts) {
            ++refreshes;
            told.push_back(parts);
        });
    }

    // The caller owns the sheet. OK and Cancel only hide it, so its pages can still be read after
    // it has closed.
    std::unique_ptr<CDlgOptions> Open(int page = 0) {
        auto sheet = std::make_unique<CDlgOptions>(settings, nullptr, page);
        sheet->show();
        sheet->activateWindow();
        // Focus and key tests depend on an active window. This is an EXPECT because gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return sheet;
    }

    static void Select(QListWidget* list, const QString& text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        // A failed ASSERT leaves only this helper: the calling test goes on with its old
        // selection, but is marked as failed.
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->setCurrentItem(items.front());
    }

    static QStringList Items(QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }

    // Compares the label as it is written, ampersand included, so moving a mnemonic to another
    // letter means changing the tests too. Only children of the given page are searched, which
    // keeps the reset buttons of the two pages apart.
    static QPushButton* Button(QWidget* page, const QString& text) {
        for (auto* button : page->findChildren<QPushButton*>())
            if (button->text() == text) return button;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // Answers the next colour dialog with `color`, keeping the colour it started from.
    static std::shared_ptr<bool> AnswerColor(COLORREF color, COLORREF* initial = nullptr) {
        // The lambda runs after this function has returned, so it copies both parameters. The
        // variable behind initial must therefore live until the dialog has been answered. The
        // shared flag tells the test whether the answer ran at all.
        return WhenModal([color, initial](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            const QColor start = dialog->currentColor();
            // Read before the new colour is set, since afterwards the dialog would only report the
            // answer.
            if (initial) *initial = RGB(start.red(), start.green(), start.blue());
            dialog->setCurrentColor(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
            dialog->accept();
        });
    }

    // Declared before the settings, so it is destroyed after them; the settings keep writing to it
    // when a page is applied.
    MemoryProfile profile;
    SyntaxSettings settings;
    int refreshes = 0;
    std::vector<unsigned> told;  // the parts each time
};

TEST_F(OptionsSheetTest, ColorsListShowsEverySlotInCaseInsensitiveOrderWithItsSample) {
    auto sheet = Open();
    CPageColors* page = sheet->PageColors();
    // Case is ignored, so "Error background" comes before "Error Text", although a capital T sorts
    // before a small b in byte order. A row is therefore not a slot number: row 0 is Background,
    // while slot 0 is White Space.
    EXPECT_EQ(Items(page->ColorList()),
              QStringList({"Background", "Breakpoint Background", "Breakpoint Text", "Comment",
                           "Error background", "Error Text", "Execution Background",
                           "Execution Text", "Normal Text", "Number", "Preprocessor",
                           "Selected Background", "Selected Text", "Selection Margin", "String",
                           "Tag", "Tag parameter", "White Space"}));
    EXPECT_EQ(page->ColorList()->currentRow(), 0);

    Select(page->ColorList(), "Tag parameter");
    EXPECT_EQ(page->Sample()->ForegroundColor(), RGB(255, 0, 255));
    // Compared with the system's own answer, as this fixture installs no fake desktop colours.
    EXPECT_EQ(page->Sample()->BackgroundColor(), GetSysColor(COLOR_WINDOW));
    // The getters only tell what the label was given. Painting it into an image shows that the
    // text colour gets drawn; how many pixels have it depends on the font, so one is enough.
    const QImage painted = optionstest::Grab(page->Sample());
    EXPECT_GT(optionstest::CountColor(painted, RGB(255, 0, 255), 60), 0);
}

// Change, Apply, Reset, Cancel, reopen: what Apply applied is in force and stored at once,
// and neither Reset nor Cancel afterwards touches it.
TEST_F(OptionsSheetTest, ColorsPageAppliesItsWorkingCopyOnlyOnApplyAndCancelKeepsWhatWasApplied) {
    auto sheet = Open();
    CPageColors* page = sheet->PageColors();
    Select(page->ColorList(), "Comment");
    COLORREF initial = 0;
    auto answered = AnswerColor(kChosen, &initial);
    Button(page, "&Fg")->click();
    ASSERT_TRUE(*answered);
    // The dialog has to start from the slot's present colour, here the first-run green of Comment.
    EXPECT_EQ(initial, RGB(0, 128, 0));
    page->BoldCheck()->click();
    EXPECT_EQ(page->Sample()->ForegroundColor(), kChosen);
    EXPECT_EQ(page->Sample()->LogFont().lfWeight, FW_BOLD);
    // Nothing reaches the settings before Apply.
    EXPECT_EQ(settings.GetTextColor(kComment), RGB(0, 128, 0));
    EXPECT_FALSE(settings.IsBold(kComment));
    EXPECT_EQ(refreshes, 0);
    ASSERT_TRUE(sheet->ApplyButton()->isEnabled());

    sheet->ApplyButton()->click();
    EXPECT_EQ(settings.GetTextColor(kComment), kChosen);
    EXPECT_TRUE(settings.IsBold(kComment));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    // Stored at once, not only at exit.
    EXPECT_EQ(profile.GetInt("Syntax Coloring\\7", "Color", -1), static_cast<int>(kChosen));
    EXPECT_EQ(profile.GetInt("Syntax Coloring\\7", "Bold", -1), 1);

    // Reset goes back to the first-run values, not to those last applied: the working copy turns
    // green again while the settings keep kChosen.
    Button(page, "R&eset")->click();
    EXPECT_EQ(page->WorkTextColors().at(kComment), RGB(0, 128, 0));
    EXPECT_TRUE(page->WorkBold().empty());
    EXPECT_EQ(page->ColorList()->currentRow(), 0);
    sheet->CancelButton()->click();
    EXPECT_EQ(settings.GetTextColor(kComment), kChosen);
    EXPECT_TRUE(settings.IsBold(kComment));
    // Still the one notification from Apply, as Cancel tells the listeners nothing.
    EXPECT_EQ(refreshes, 1);

    // A new sheet takes its working copy from the settings, so it shows the applied colour and not
    // the reset one.
    auto again = Open();
    Select(again->PageColors()->ColorList(), "Comment");
    EXPECT_EQ(again->PageColors()->Sample()->ForegroundColor(), kChosen);
    EXPECT_TRUE(again->PageColors()->BoldCheck()->isChecked());
}

TEST_F(OptionsSheetTest, TheFontDialogsChoiceBecomesThePixelHeightAndTheSampleKeepsTheSlotsStyle) {
    auto sheet = Open();
    CPageColors* page = sheet->PageColors();
    Select(page->ColorList(), "Comment");
    // Filled with what the dialog answered, not with the 20 points asked for, so the checks do not
    // depend on the fonts and sizes the machine offers.
    QFont chosen;
    auto answered = WhenModal([&chosen](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QFontDialog::MonospacedFonts));
        QFont font = dialog->currentFont();
        font.setPointSize(20);
        font.setBold(true);
        font.setItalic(true);
        dialog->setCurrentFont(font);
        dialog->accept();
        chosen = dialog->selectedFont();
    });
    Button(page, "F&ont")->click();
    ASSERT_TRUE(*answered);

    const qreal dpi = sheet->screen()->logicalDotsPerInchY();
    // A reference into the page. It can still be used after OK below, because the sheet is then
    // hidden but not destroyed.
    const LOGFONTA& font = page->WorkFont();
    // A negative height means the character height in pixels, rounded: 20 points at 96 dpi are
    // 26.67 pixels and give -27.
    EXPECT_EQ(font.lfHeight, -std::lround(chosen.pointSizeF() * dpi / 72));
    // The record has room for 31 characters and a NUL, so the expected family name is cut before
    // it is turned into bytes.
    EXPECT_EQ(std::string(font.lfFaceName),
              Utf16ToBytes(chosen.family().left(31).toStdU16String()));
    // The sample shows the plain Comment slot, whatever style the dialog answered.
    EXPECT_EQ(page->Sample()->LogFont().lfHeight, font.lfHeight);
    // The dialog answered bold and italic, but style belongs to the slot and not to the font, and
    // Comment has none at the first run.
    EXPECT_EQ(page->Sample()->LogFont().lfWeight, FW_NORMAL);
    EXPECT_EQ(page->Sample()->LogFont().lfItalic, 0);

    sheet->OkButton()->click();
    EXPECT_EQ(settings.editorFont.lfHeight, font.lfHeight);
    EXPECT_FALSE(sheet->isVisible());
}

// The dialog opens on the family and style the editor draws with, whatever the record
// names: a face of the record that is not installed is shown as the one standing in for it.
TEST_F(OptionsSheetTest, TheFontDialogOpensOnTheFontTheEditorDraws) {
    const QStringList families = QFontDatabase::families();
    const qreal dpi = 96;
    // Zeroed first, so the fields not set below ask for nothing special.
    LOGFONTA missing{};
    std::strcpy(missing.lfFaceName, "No Such Face Tagvane");
    missing.lfHeight = -16;
    missing.lfItalic = 1;
    const QFont start = FontChoiceFromLogFont(missing, dpi);
    // QFontInfo reports the font Qt really found, where QFont would just repeat the name asked
    // for.
    const QFontInfo drawn(QtFont::FromLogFont(missing));
    EXPECT_EQ(start.family().toStdString(), drawn.family().toStdString());
    EXPECT_EQ(start.styleName().toStdString(), drawn.styleName().toStdString());
    EXPECT_TRUE(start.italic());
    // 16 pixels at 96 dpi are 16 * 72 / 96 = 12 points.
    EXPECT_DOUBLE_EQ(start.pointSizeF(), 12.0);
    // A machine without any fonts has an empty list, and then there is nothing to look the family
    // up in.
    if (!families.isEmpty()) {
        EXPECT_TRUE(families.contains(start.family()));
    }

    auto sheet = Open();
    QString opened;
    auto answered = WhenModal([&opened](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = dialog->currentFont().family();
        // Rejected, since only the family the dialog opened on matters here.
        dialog->reject();
    });
    Button(sheet->PageColors(), "F&ont")->click();
    ASSERT_TRUE(*answered);
    EXPECT_EQ(opened.toStdString(),
              QFontInfo(QtFont::FromLogFont(sheet->PageColors()->WorkFont())).family().toStdString());
}

TEST(FontChoiceTest, RecordsTheCharacterHeightInPixelsAndAFaceCutToTheRecord) {
    struct Case {
        const char* name;
        QFont font;
        qreal dpi;
        int height;
        std::string face;
    };
    QFont points(QStringLiteral("Some Mono"));
    points.setPointSize(12);
    QFont pixels(QStringLiteral("Some Mono"));
    pixels.setPixelSize(17);
    QFont longName(QStringLiteral("A family name well over thirty-one characters"));
    longName.setPointSize(9);
    // Points become pixels as points * dpi / 72: 12 points give 16 at 96 dpi and 24 at 144, and 9
    // points give 12. A size already in pixels is taken as it is, so 17 stays 17 at any dpi. The
    // long name is cut after 31 characters, which ends it at the hyphen.
    const Case cases[] = {
        {"points at 96 dpi", points, 96, -16, "Some Mono"},
        {"points at 144 dpi", points, 144, -24, "Some Mono"},
        {"pixels whatever the dpi", pixels, 144, -17, "Some Mono"},
        {"long face", longName, 96, -12, "A family name well over thirty-"},
    };
    for (const Case& c : cases) {
        const LOGFONTA lf = LogFontFromFontChoice(c.font, c.dpi);
        EXPECT_EQ(lf.lfHeight, c.height) << c.name;
        EXPECT_EQ(std::string(lf.lfFaceName), c.face) << c.name;
        // The last of the 32 bytes must stay a NUL even when the name fills all the others.
        EXPECT_EQ(lf.lfFaceName[31], '\0') << c.name;
    }
}

// A Qt sheet builds every page up front; only a page that was shown may be applied, or
// its empty working copy would wipe the settings.
TEST_F(OptionsSheetTest, APageNeverShownIsNeverApplied) {
    // Copies, not references, as they have to keep the old values while the sheet works on the
    // settings.
    const auto tags = settings.tagNames;
    const auto colors = settings.textColors;
    ASSERT_FALSE(tags.empty());
    for (int startPage : {0, 1}) {
        auto sheet = Open(startPage);
        // In tab order, so startPage picks the page that is shown and 1 - startPage the one that
        // is not.
        const COptionsPage* pages[] = {sheet->PageColors(), sheet->PageTags()};
        EXPECT_TRUE(pages[startPage]->IsInitialized());
        EXPECT_FALSE(pages[1 - startPage]->IsInitialized());
        sheet->OkButton()->click();
        EXPECT_EQ(settings.tagNames, tags) << startPage;
        EXPECT_EQ(settings.textColors, colors) << startPage;
        // A working font that was never filled in would have weight 0 here, so this notices the
        // colours page being applied unseen.
        EXPECT_EQ(settings.editorFont.lfWeight, FW_NORMAL) << startPage;
    }
}

TEST_F(OptionsSheetTest, TagsPageAddsTrimmedUpperCaseNamesAndRefusesEmptyOnesAndSeparators) {
    auto sheet = Open(1);
    CPageTags* page = sheet->PageTags();
    const int before = page->TagList()->count();

    page->NewTagEdit()->setText("  smallcaps ");
    page->OnAdd();
    EXPECT_EQ(page->WorkTags().count("SMALLCAPS"), 1u);
    const QStringList list = Items(page->TagList());
    EXPECT_EQ(list.size(), before + 1);
    // The list is sorted, so the new name has to come straight after SMALL and not at the end.
    EXPECT_EQ(list.indexOf("SMALLCAPS"), list.indexOf("SMALL") + 1);  // in its sorted place
    // The field keeps the text as typed; trimming and upper case affect only the name that is
    // added.
    EXPECT_EQ(page->NewTagEdit()->text(), "  smallcaps ");

    // Already there: nothing happens, and nothing is said.
    page->NewTagEdit()->setText("SmallCaps");
    page->OnAdd();
    EXPECT_EQ(page->TagList()->count(), before + 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    struct Refused {
        const char* typed;
        const char* says;
    };
    // White space alone is trimmed to nothing and gets the same message as an empty field. A comma
    // separates names in the stored list, so "a,b" would be read back as two tags. The last entry
    // is the Greek letter alpha in UTF-8, which windows-1252 does not have.
    for (const Refused& r : {Refused{"", "Please, enter the tag"},
                             {" \t ", "Please, enter the tag"},
                             {"a,b", "comma"},
                             {"my tag", "blank"},
                             {"x\ty", "blank"},
                             {"\xce\xb1", "windows-1252"}}) {
        QString said;
        // Has to be set up before OnAdd, which does not return until its message box is closed.
        auto answered = WhenModal([&said](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            said = box->text();
            box->accept();
        });
        page->NewTagEdit()->setText(QString::fromUtf8(r.typed));
        page->OnAdd();
        EXPECT_TRUE(*answered) << r.typed;
        EXPECT_TRUE(said.contains(QLatin1String(r.says))) << r.typed << ": " << said.toStdString();
        EXPECT_EQ(page->TagList()->count(), before + 1) << r.typed;
    }
    // The working set and the visible list must stay in step, and none of the refused names may
    // have got into either.
    EXPECT_EQ(page->WorkTags().size(), static_cast<std::size_t>(before + 1));
}

TEST_F(OptionsSheetTest, TagsPageRemovesResetsAndAppliesItsListOnlyOnApply) {
    auto sheet = Open();
    // Opens on the colours page and then switches, to show that changing tabs fills the tags page
    // too.
    sheet->Tabs()->setCurrentIndex(1);
    CPageTags* page = sheet->PageTags();
    ASSERT_TRUE(page->IsInitialized());

    Select(page->TagList(), "TD");
    Button(page, "&Remove >>")->click();
    EXPECT_EQ(page->WorkTags().count("TD"), 0u);
    EXPECT_FALSE(Items(page->TagList()).contains("TD"));
    // Nothing is selected now: a second Remove does nothing.
    const int left = page->TagList()->count();
    Button(page, "&Remove >>")->click();
    EXPECT_EQ(page->TagList()->count(), left);
    // Removing TD changed only the working copy, so the settings still know it until Apply.
    EXPECT_TRUE(settings.IsTag("td", 2));

    sheet->ApplyButton()->click();
    EXPECT_FALSE(settings.IsTag("td", 2));
    EXPECT_EQ(refreshes, 1);
    // In the stored list a comma follows each name, so looking for "TD," finds the name even in
    // last place.
    EXPECT_EQ(profile.GetString("Syntax Coloring", "Tags", "").find("TD,"), std::string::npos);

    Button(page, "R&eset List")->click();
    // Reset List brings TD back, which makes the full 121 default names again.
    EXPECT_EQ(page->TagList()->count(), 121);
    sheet->CancelButton()->click();
    EXPECT_FALSE(settings.IsTag("td", 2));

    auto again = Open(1);
    // One less than the 121 defaults: Apply had stored the list without TD, and the reset after it
    // was cancelled.
    EXPECT_EQ(again->PageTags()->TagList()->count(), 120);
}

// A button's mnemonic presses it the way a click does, a moment later.
TEST_F(OptionsSheetTest, MnemonicsEnterAndEscapeWork) {
    auto sheet = Open();
    CPageColors* colors = sheet->PageColors();
    CPageTags* tags = sheet->PageTags();
    // Sends Alt and the key to the widget that has the focus, then waits up to five seconds for
    // the effect. Checking at once would be too early, because the button is pressed only a moment
    // later.
    auto alt = [](Qt::Key key, const std::function<bool()>& done) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        return QTest::qWaitFor(done, 5000);
    };
    // Starts from the OK button, so finding the focus on the list proves that the key moved it.
    sheet->OkButton()->setFocus();
    EXPECT_TRUE(alt(Qt::Key_C, [&] { return QApplication::focusWidget() == colors->ColorList(); }));
    Select(colors->ColorList(), "Tag");
    // 6 is the slot of "Tag", the entry just selected.
    EXPECT_TRUE(alt(Qt::Key_B, [&] { return colors->WorkBold().count(6) == 1; }));
    EXPECT_TRUE(alt(Qt::Key_I, [&] { return colors->WorkItalic().count(6) == 1; }));
    EXPECT_TRUE(alt(Qt::Key_E, [&] { return colors->WorkBold().empty(); }));  // Reset
    // Needs no wait of its own: the same reset that emptied the bold set must have emptied this
    // one.
    EXPECT_TRUE(colors->WorkItalic().empty());

    EXPECT_TRUE(alt(Qt::Key_T, [&] { return sheet->Tabs()->currentIndex() == 1; }));
    // On the page, the list's own label "&Tags" takes the key to the list.
    sheet->OkButton()->setFocus();
    EXPECT_TRUE(alt(Qt::Key_T, [&] { return QApplication::focusWidget() == tags->TagList(); }));
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 1);
    Select(tags->TagList(), "TD");
    EXPECT_TRUE(alt(Qt::Key_R, [&] { return tags->WorkTags().count("TD") == 0; }));  // Remove
    // Selects an entry on the page that is now hidden. Its own Reset would move the selection back
    // to the first row, so the check after the next key shows whether the wrong button was
    // pressed.
    Select(colors->ColorList(), "Tag");
    // Reset List, not the hidden page's Reset.
    EXPECT_TRUE(alt(Qt::Key_E, [&] { return tags->WorkTags().count("TD") == 1; }));
    EXPECT_EQ(colors->ColorList()->currentItem()->text(), "Tag");

    // Enter is OK: both pages are applied and the sheet closes.
    tags->TagList()->setFocus();
    QTest::keyClick(tags->TagList(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // Two pages were applied, but the listeners are told once for the whole sheet.
    EXPECT_EQ(refreshes, 1);

    auto cancelled = Open();
    QTest::keyClick(cancelled->PageColors()->ColorList(), Qt::Key_Escape);
    EXPECT_FALSE(cancelled->isVisible());
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
}

TEST_F(OptionsSheetTest, EnterInTheTagNameFieldAddsTheNameAndIsOkOnlyWhenTheFieldIsEmpty) {
    auto sheet = Open(1);
    CPageTags* tags = sheet->PageTags();
    // Enter in the name field adds what it holds and leaves the sheet open; a refused
    // name is told of there too; with the field empty, Enter is OK.
    tags->NewTagEdit()->setFocus();
    tags->NewTagEdit()->setText("blink");
    QTest::keyClick(tags->NewTagEdit(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(tags->WorkTags().count("BLINK"), 1u);
    // Accepting the box is enough here; the wording of the messages is checked in the test of
    // refused names.
    auto refused = WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        box->accept();
    });
    tags->NewTagEdit()->setText("a,b");
    // The keypad's Enter has a key code of its own in Qt, so it is tried beside Return.
    QTest::keyClick(tags->NewTagEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(*refused);
    EXPECT_TRUE(sheet->isVisible());
    // Blanks alone count as an empty field, so this Return closes the sheet without adding a name
    // or complaining.
    tags->NewTagEdit()->setText("  ");
    QTest::keyClick(tags->NewTagEdit(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(settings.tagNames.count("BLINK"), 1u);
    // Exactly one entry: adding BLINK changed only the working copy, and the listeners heard of it
    // at OK.
    EXPECT_EQ(told, std::vector<unsigned>{SyntaxSettings::kTagsPart}) << "only the tags changed";
}

// The Editing page: its switches off at the first run, applied with OK, kept for the next
// sheet; the listeners are told only that the editing part changed.
TEST_F(OptionsSheetTest, TheEditingPageSwitchesTheTypingAids) {
    auto sheet = Open(2);
    CPageEditing* page = sheet->PageEditing();
    EXPECT_EQ(sheet->Tabs()->tabText(2), "E&diting");
    EXPECT_FALSE(page->KeepIndentation()->isChecked());
    EXPECT_FALSE(page->CloseElements()->isChecked());
    EXPECT_FALSE(page->TabInsertsSpaces()->isChecked());
    EXPECT_TRUE(page->MatchTags()->isChecked()) << "an aid that only shows: on";
    EXPECT_EQ(page->StyleAndScript()->text(), "Colour style and scrip&t contents");
    EXPECT_TRUE(page->StyleAndScript()->isChecked()) << "so is the colouring of the contents";
    EXPECT_EQ(page->PreviewOnGraphicsCard()->text(),
              "Draw the preview with the &graphics card (WebGL; from the next start)");
    EXPECT_FALSE(page->PreviewOnGraphicsCard()->isChecked());
    // Filling the page from the settings must not count as a change; only the clicks below enable
    // Apply.
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    page->KeepIndentation()->click();
    page->CloseElements()->click();
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    sheet->OkButton()->click();
    EXPECT_TRUE(settings.editing.keepIndentation);
    EXPECT_TRUE(settings.editing.closeElements);
    EXPECT_FALSE(settings.editing.tabInsertsSpaces);
    EXPECT_EQ(told, std::vector<unsigned>{SyntaxSettings::kEditingPart});
    // OK stores the switches itself, as the test never calls Save.
    EXPECT_EQ(profile.GetInt("Editing", "CloseElements", 0), 1);
    auto again = Open(2);
    EXPECT_TRUE(again->PageEditing()->KeepIndentation()->isChecked());
    // These two clicks go opposite ways: the colouring of contents was on and goes off, the
    // graphics card was off and goes on.
    again->PageEditing()->StyleAndScript()->click();
    again->PageEditing()->PreviewOnGraphicsCard()->click();
    again->OkButton()->click();
    EXPECT_FALSE(settings.editing.styleAndScript);
    EXPECT_TRUE(settings.editing.previewOnGraphicsCard);
    EXPECT_EQ(profile.GetInt("Editing", "StyleAndScript", 1), 0);
    EXPECT_EQ(profile.GetInt("Preview", "GraphicsCard", 0), 1);
    // The sheet is a temporary that lives until the end of the statement, long enough for its
    // check box to be read.
    EXPECT_FALSE(Open(2)->PageEditing()->StyleAndScript()->isChecked());
    EXPECT_TRUE(Open(2)->PageEditing()->PreviewOnGraphicsCard()->isChecked());
}

// "Tab width:" shows the setting, takes 1 to 16 only, and a new value is applied with OK.
TEST_F(OptionsSheetTest, TheEditingPageSetsTheTabWidth) {
    auto sheet = Open(2);
    QSpinBox* width = sheet->PageEditing()->TabWidth();
    bool labelled = false;
    for (QLabel* label : sheet->PageEditing()->findChildren<QLabel*>())
        labelled = labelled || (label->text() == "Tab &width:" && label->buddy() == width);
    EXPECT_TRUE(labelled);
    EXPECT_EQ(width->value(), 4);
    EXPECT_EQ(width->minimum(), 1);
    EXPECT_EQ(width->maximum(), 16);
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    // QSpinBox cuts a value to its range, so 40 becomes 16 and a width the settings would refuse
    // cannot be entered here.
    width->setValue(40);
    EXPECT_EQ(width->value(), 16);
    width->setValue(8);
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    sheet->OkButton()->click();
    EXPECT_EQ(settings.editing.tabWidth, 8);
    // One notification for OK, although the value was changed twice before it.
    EXPECT_EQ(told, std::vector<unsigned>{SyntaxSettings::kEditingPart});
    EXPECT_EQ(profile.GetInt("Editing", "TabWidth", 0), 8);
    EXPECT_EQ(Open(2)->PageEditing()->TabWidth()->value(), 8);
}

}  // namespace
