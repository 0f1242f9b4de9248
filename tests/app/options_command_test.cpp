#include <QColorDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

#include "support/options_ui_support.h"
#include "support/app_test_support.h"
#include "options/ui/dlg_options.h"
#include "options/ui/page_colors.h"
#include "options/ui/page_tags.h"
#include "options/ui/styled_label.h"
#include "res/command_ids.h"

namespace {

using apptest::AppTest;
using apptest::WhenModal;

constexpr int kTagSlot = 6;
constexpr COLORREF kChosen = RGB(250, 120, 0);

int CountNear(const QImage& image, COLORREF color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - int(GetRValue(color))) <= 40 &&
                std::abs(qGreen(p) - int(GetGValue(color))) <= 40 &&
                std::abs(qBlue(p) - int(GetBValue(color))) <= 40)
                ++n;
        }
    return n;
}

void Select(QListWidget* list, const QString& text) {
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->setCurrentItem(items.front());
}

class OptionsCommandTest : public AppTest {
protected:
    QImage SourcePixels() {
        return Source()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Runs the Options command; `act` works the sheet while it is up, then closes it.
    void RunOptions(const std::function<void(CDlgOptions*)>& act) {
        auto ran = WhenModal([act](QWidget* modal) {
            auto* sheet = qobject_cast<CDlgOptions*>(modal);
            ASSERT_NE(sheet, nullptr);
            act(sheet);
            if (sheet->isVisible()) sheet->reject();
        });
        ASSERT_TRUE(Frame()->ExecuteCommand(ID_OPTIONS));
        EXPECT_TRUE(*ran);
    }
};

// The whole path: the View menu's Options, a colour changed and applied repaints the open
// source view at once, Cancel keeps it, reopening shows it, and OK stores the tags in the
// settings file at once, with no exit.
TEST_F(OptionsCommandTest, AppliedOptionsRepaintTheOpenViewAndReachTheSettingsFileAtOnce) {
    ASSERT_TRUE(Start({MakeFile("page.html", "<td>cell</td>\r\n")}));
    EXPECT_TRUE(Frame()->QueryCommand(ID_OPTIONS).enabled);
    ASSERT_EQ(CountNear(SourcePixels(), kChosen), 0);

    RunOptions([this](CDlgOptions* sheet) {
        Select(sheet->PageColors()->ColorList(), "Tag");
        auto picked = optionstest::WhenModal(
            [](QWidget* modal) {
                auto* dialog = qobject_cast<QColorDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->setCurrentColor(QColor(250, 120, 0));
                dialog->accept();
            },
            sheet);
        for (auto* button : sheet->PageColors()->findChildren<QPushButton*>())
            if (button->text() == "&Fg") button->click();
        ASSERT_TRUE(*picked);
        sheet->ApplyButton()->click();
        // The open view shows the tag names in the new colour while the sheet is up.
        EXPECT_EQ(SourceView()->ColorOf(kTagSlot), kChosen);
        EXPECT_GT(CountNear(SourcePixels(), kChosen), 0);
        sheet->CancelButton()->click();
    });
    EXPECT_EQ(SourceView()->ColorOf(kTagSlot), kChosen);
    // Written at Apply: a kill now would not lose it.
    QSettings stored(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Syntax Coloring/6/Color").toInt(), static_cast<int>(kChosen));

    RunOptions([this](CDlgOptions* sheet) {
        Select(sheet->PageColors()->ColorList(), "Tag");
        EXPECT_EQ(sheet->PageColors()->Sample()->ForegroundColor(), kChosen);
        sheet->Tabs()->setCurrentIndex(1);
        Select(sheet->PageTags()->TagList(), "TD");
        sheet->PageTags()->OnRemove();
        sheet->OkButton()->click();
    });
    // "td" is no tag now: nothing is drawn in the tag colour.
    EXPECT_FALSE(SourceView()->IsBoldIndex(kTagSlot));
    EXPECT_EQ(CountNear(SourcePixels(), kChosen), 0);
    stored.sync();
    const QString tags = stored.value("Syntax Coloring/Tags").toString();
    EXPECT_TRUE(tags.startsWith("A,ABBR,ADDRESS,")) << tags.toStdString();
    EXPECT_FALSE(tags.contains("TD,")) << tags.toStdString();
    EXPECT_EQ(stored.value("Syntax Coloring/6/Color").toInt(), static_cast<int>(kChosen));
}

}  // namespace
