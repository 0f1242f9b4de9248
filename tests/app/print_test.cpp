/*
 * Runs the print commands of the source and the preview through their dialogs and checks what
 * comes out: PDF files read back with pdftotext and pdfinfo, page counts, and margins stored in
 * the profile. The commands use the printer from SharedPrinter(), which PrintToPdf points at a
 * file beforehand. A command that opens a dialog returns only after the dialog has closed, so the
 * answer is handed to WhenModal first and its flag checked afterwards. The source is printed when
 * the command returns; the preview finishes later and says so with printDone.
 */
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include "support/app_test_support.h"
#include "editor/print/print_layout.h"
#include "editor/ui/text_view_printing.h"
#include "platform/profile.h"
#include "res/command_ids.h"

namespace {

using apptest::AppTest;

// The PDF readers run external programs and give an empty result when one is missing or too slow,
// so an empty text need not mean a bad print.
class PrintTest : public AppTest {
protected:
    // A page of 150 short lines: two pages in the half-size print font on A4.
    bool StartWithLongPage() {
        // Each line has a single closing p tag, so counting those in a PDF's text counts the
        // printed lines.
        QByteArray text;
        for (int i = 1; i <= 150; ++i) text += "<p>line " + QByteArray::number(i) + "</p>\r\n";
        return Start({MakeFile("site/long.html", text)});
    }
    // Prints nothing itself: the file at the returned path appears only with a later print. It
    // sets A4 paper, so a test that wants another size must set it after this call.
    QString PrintToPdf() {
        const QString pdf = DataFile("out.pdf");
        QPrinter& printer = SharedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return pdf;
    }
    // The text of a PDF file as pdftotext reads it; empty when it cannot.
    static QString PdfText(const QString& pdf) {
        QProcess reader;
        // The - sends the text to standard output. If the program cannot be started,
        // waitForFinished below returns false as well.
        reader.start("pdftotext", {"-layout", pdf, "-"});
        if (!reader.waitForFinished(apptest::kTimeoutMs)) return {};
        return QString::fromUtf8(reader.readAllStandardOutput());
    }
    // The first page's size in points as pdfinfo reads it; empty when it cannot.
    static QSizeF PdfPageSize(const QString& pdf) {
        QProcess reader;
        reader.start("pdfinfo", {pdf});
        if (!reader.waitForFinished(apptest::kTimeoutMs)) return {};
        const QString info = QString::fromUtf8(reader.readAllStandardOutput());
        // Turns a line such as "Page size: 595 x 420 pts" into QSizeF(595, 420). Without a match
        // the default QSizeF is returned, whose isEmpty() is true.
        static const QRegularExpression size("Page size:\\s+([0-9.]+) x ([0-9.]+) pts");
        const QRegularExpressionMatch m = size.match(info);
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    static int CountOf(const QString& text, const QString& what) { return text.count(what); }
};

TEST_F(PrintTest, CtrlPOnTheSourceWritesItsTextAndFootersToPdf) {
    ASSERT_TRUE(StartWithLongPage());
    const QString pdf = PrintToPdf();
    const auto accepted = apptest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(dialog->maxPage(), 2) << "the page range knows the page count";
        dialog->accept();
    });
    QTest::keyClick(Source(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(*accepted);

    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "no PDF, or pdftotext missing";
    EXPECT_TRUE(text.contains("<p>line 1</p>"));
    EXPECT_TRUE(text.contains("<p>line 150</p>"));
    EXPECT_TRUE(text.contains("Page 1/2"));
    EXPECT_TRUE(text.contains("Page 2/2"));
    // pdftotext puts a form feed after each page, the last included, so two pages give two and not
    // one.
    EXPECT_EQ(CountOf(text, "\f"), 2) << "two pages";
    // No line is lost or printed twice across the page break.
    EXPECT_EQ(CountOf(text, "</p>"), 150);
}

TEST_F(PrintTest, CtrlPOnThePreviewWritesTheBrowsersPdf) {
    ASSERT_TRUE(Start({MakeFile("site/page.html", "<h1>Seen in the browser</h1>")}));
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    const QString pdf = PrintToPdf();
    const auto accepted = apptest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        dialog->accept();
    });
    // The browser makes its PDF asynchronously, so accepting the dialog only starts the job. The
    // file is read once printDone has come, with its first argument telling whether the job
    // succeeded.
    QSignalSpy done(Child()->PreviewView(), &CTagvaneView::printDone);
    QTest::keyClick(Child()->ActiveView(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(*accepted);
    ASSERT_TRUE(done.wait(apptest::kTimeoutMs));
    EXPECT_TRUE(done.takeFirst().at(0).toBool());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Seen in the browser")) << text.toStdString();
    EXPECT_FALSE(text.contains("<h1>")) << "the page as shown, not its source";
}

TEST_F(PrintTest, PrintPreviewOfThePreviewFaceShowsTheBrowsersPages) {
    ASSERT_TRUE(Start({MakeFile("site/page.html", "<h1>Seen in the browser</h1>")}));
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    int pages = 0;
    const auto shown = apptest::WhenModal([&](QWidget* modal) {
        auto* preview = modal->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr) << modal->metaObject()->className();
        pages = preview->pageCount();
        modal->close();
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    ASSERT_TRUE(*shown);
    EXPECT_EQ(pages, 1);
}

// The count must match the 2 that the Ctrl+P test finds. PrintToPdf is called only for its printer
// settings, since the paper size decides how many lines fit on a page.
TEST_F(PrintTest, PrintPreviewShowsTheSamePages) {
    ASSERT_TRUE(StartWithLongPage());
    PrintToPdf();
    int pages = 0;
    const auto shown = apptest::WhenModal([&](QWidget* modal) {
        auto* preview = modal->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr) << modal->metaObject()->className();
        pages = preview->pageCount();
        modal->close();
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    ASSERT_TRUE(*shown);
    EXPECT_EQ(pages, 2);
}

TEST_F(PrintTest, PageSetupIsOnTheFileMenuAndItsMarginsAreKept) {
    ASSERT_TRUE(StartWithLongPage());
    QStringList items;
    // Collects the items in menu order as text, tab, shortcut. A separator counts as an item, so
    // looking at setup + 1 also checks that nothing stands between the two.
    for (QAction* action : Frame()->CurrentMenus()[0]->actions())
        items << action->text() + (action->shortcut().isEmpty()
                                       ? QString()
                                       : QLatin1Char('\t') + action->shortcut().toString());
    const qsizetype setup = items.indexOf("Page Set&up...");
    ASSERT_GE(setup, 0);
    EXPECT_EQ(items.at(setup + 1), "&Print...\tCtrl+P");

    Profile& profile = *app->GetProfile();
    // Only the top margin, the second value, differs from the others, so sides that were mixed up
    // would show.
    WritePageMargins(profile, {1000, 2500, 1000, 1000});
    const auto doubled = apptest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QPageSetupDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        // Found by the object name it has in Qt's own dialog, as are the controls below.
        auto* top = dialog->findChild<QDoubleSpinBox*>("topMargin");
        ASSERT_NE(top, nullptr);
        // Paper and orientation are Print Setup's: not offered where they would be ignored.
        for (const char* control : {"pageSizeCombo", "portrait", "landscape"}) {
            auto* widget = dialog->findChild<QWidget*>(control);
            if (widget) {
                EXPECT_FALSE(widget->isVisibleTo(dialog)) << control;
            }
        }
        EXPECT_TRUE(top->isVisibleTo(dialog));
        top->setValue(top->value() * 2);  // whatever unit the dialog shows
        dialog->accept();
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_PAGE_SETUP));
    ASSERT_TRUE(*doubled);
    const PageMargins kept = ReadPageMargins(profile);
    // 2500 doubled is 5000. The tolerance of 10 leaves room for rounding in the dialog's spin
    // boxes.
    EXPECT_NEAR(kept.top, 5000, 10);
    EXPECT_NEAR(kept.left, 1000, 10);
    EXPECT_NEAR(kept.bottom, 1000, 10);

    const auto cancelled = apptest::WhenModal([](QWidget* modal) {
        // Changes a value first, since cancelling an untouched dialog would prove nothing.
        if (auto* top = modal->findChild<QDoubleSpinBox*>("topMargin")) top->setValue(1);
        static_cast<QDialog*>(modal)->reject();
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_PAGE_SETUP));
    ASSERT_TRUE(*cancelled);
    EXPECT_EQ(ReadPageMargins(profile), kept) << "Cancel keeps the margins";
}

// Follows one set of printer settings through three commands: Print Setup, which must leave no
// file, direct print of the source, and Print on the preview. The last two must both come out on
// A5 landscape.
TEST_F(PrintTest, PrintSetupChoosesThePrinterAndItsPaperForTheNextPrint) {
    ASSERT_TRUE(StartWithLongPage());
    EXPECT_TRUE(Frame()->QueryCommand(ID_FILE_PRINT_SETUP).enabled);
    const QString pdf = PrintToPdf();
    QPrinter& printer = SharedPrinter();
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setPageOrientation(QPageLayout::Landscape);

    const auto accepted = apptest::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(dialog->windowTitle(), "Print Setup");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "OK") << "sets up, prints nothing";
        // Hidden buttons may stay in the box, but a visible one other than OK and Cancel fails.
        for (QAbstractButton* button : buttons->buttons()) {
            if (!button->isVisibleTo(dialog)) continue;
            EXPECT_TRUE(button == buttons->button(QDialogButtonBox::Ok) ||
                        button == buttons->button(QDialogButtonBox::Cancel))
                << button->text().toStdString();
        }
        dialog->accept();
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_PRINT_SETUP));
    ASSERT_TRUE(*accepted);
    EXPECT_FALSE(QFile::exists(pdf)) << "Print Setup prints nothing";

    // Print without the dialog: every page, on the paper chosen.
    // Even with a page range left from an earlier print.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    ASSERT_TRUE(Frame()->QueryCommand(ID_FILE_PRINT_DIRECT).enabled);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    const QSizeF page = PdfPageSize(pdf);
    ASSERT_FALSE(page.isEmpty()) << "no PDF, or pdfinfo missing";
    // A5 is 148 x 210 mm, about 420 x 595 points at 72 to the inch, and landscape puts the 595
    // across. Portrait A4 is 595 wide too, so it is the height that tells the two apart.
    EXPECT_NEAR(page.width(), 595, 2) << "A5 landscape";
    EXPECT_NEAR(page.height(), 420, 2);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("<p>line 1</p>"));
    EXPECT_TRUE(text.contains("<p>line 150</p>"));
    EXPECT_EQ(CountOf(text, "</p>"), 150) << "every page, whatever range was picked before";
    EXPECT_EQ(printer.printRange(), QPrinter::PageRange) << "the next Print dialog keeps it";

    // The preview face prints on the same paper.
    QFile::remove(pdf);
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_PRINT_DIRECT).enabled) << "a command of the source";
    const auto printed =
        apptest::WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    QSignalSpy done(Child()->PreviewView(), &CTagvaneView::printDone);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_PRINT));
    ASSERT_TRUE(*printed);
    ASSERT_TRUE(done.wait(apptest::kTimeoutMs));
    const QSizeF previewPage = PdfPageSize(pdf);
    EXPECT_NEAR(previewPage.width(), 595, 2);
    EXPECT_NEAR(previewPage.height(), 420, 2);
}

}  // namespace
