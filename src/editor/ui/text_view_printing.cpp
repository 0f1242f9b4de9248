#include "editor/ui/text_view_printing.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QMarginsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/print/print_layout.h"
#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "platform/profile.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_surface.h"
#include "platform/text_encoding.h"

namespace {

CSize ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a usual 96 dpi stands in, and the lower bound of 1 below keeps either
    // resolution from being zero.
    if (!screen) return CSize(96, 96);
    return CSize(std::max(1, qRound(screen->logicalDotsPerInchX())),
                 std::max(1, qRound(screen->logicalDotsPerInchY())));
}

// One print job's measure and font, on whatever the painter draws on.
class TextViewPages {
public:
    TextViewPages(const CTextView& view, QPainter& painter, CSize dpi, const CRect& area,
                  const PageMargins& margins)
        : view(view), dc(painter), font(PrintFont(view, dpi)) {
        // The font has to be selected before LayoutPages, which measures with this surface.
        dc.SelectFont(&font);
        dc.SetTextColor(0x000000);
        layout.LayoutPages(dc, area, dpi, margins, view.ViewLineCount(), Text());
    }

    int PageCount() const { return layout.PageCount(); }
    void PrintPage(int page) { layout.PrintPage(dc, page, Text()); }

private:
    static QFont PrintFont(const CTextView& view, CSize dpi) {
        const LOGFONTA& screen = view.BaseFont();
        const int screenHeight = QFontMetrics(QtFont::FromLogFont(screen)).height();
        return QtFont::FromLogFont(PrintFontFor(screen, screenHeight, ScreenDpi(), dpi));
    }
    CPrintLayout::LineText Text() const {
        // The callback holds `this`, so it may be used only while this object lives.
        return [this](int line) {
            std::string out;
            view.ExpandTabs(view.ViewLineText(line), 0, view.ViewLineLength(line), out);
            // The printed text is UTF-8, whatever the document's encoding.
            const TextEncoding encoding =
                view.Buffer() ? view.Buffer()->Encoding() : TextEncoding::Windows1252;
            // Text in other encodings goes from bytes to UTF-16 and then to UTF-8. A view without
            // a buffer is read as Windows-1252.
            if (encoding == TextEncoding::Utf8) return out;
            const std::u16string text = DecodeTextUtf16(out, encoding);
            return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
        };
    }

    const CTextView& view;
    QtSurface dc;
    QtFont font;
    CPrintLayout layout;
};

// Our margins are measured from the printable area, so the printer adds none beyond
// what it cannot reach.
QPageLayout WholePrintableArea(const QPrinter& printer) {
    QPageLayout layout = printer.pageLayout();
    layout.setMargins(layout.minimumMargins());
    return layout;
}

CRect PageArea(const QPrinter& printer) {
    const QRect r = WholePrintableArea(printer).paintRectPixels(printer.resolution());
    // The origin is dropped because a painter on the printer already starts at the corner of the
    // printable area; only the size matters.
    return CRect(0, 0, r.width(), r.height());
}

CSize PrinterDpi(const QPrinter& printer) {
    return CSize(printer.logicalDpiX(), printer.logicalDpiY());
}

// Hides the group box of the stock dialog that holds the named control, if it has one.
void HideGroupOf(QWidget& dialog, const char* control) {
    QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(control));
    while (w && !qobject_cast<QGroupBox*>(w)) w = w->parentWidget();
    if (w) w->hide();
}

}  // namespace

QPrinter& SharedPrinter() {
    static QPrinter* printer = nullptr;
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        // The printer is deleted as the application object goes, not at static destruction, when
        // Qt would already be gone. Clearing the pointer keeps it from dangling.
        qAddPostRoutine([] {
            delete printer;
            printer = nullptr;
        });
    }
    return *printer;
}

bool PrintTextView(const CTextView& view, QPrinter& printer, const PageMargins& margins) {
    // Set before the painter begins, so that the job uses the same printable area that PageArea
    // computes for the layout.
    printer.setPageLayout(WholePrintableArea(printer));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    TextViewPages pages(view, painter, PrinterDpi(printer), PageArea(printer), margins);
    int from = 1;
    int to = pages.PageCount();
    // A from-page of 0 means that no range was set. A range of 3 to 10 in a text of 5 pages prints
    // 3 to 5, and a to-page of 0 runs to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    for (int page = from; page <= to; ++page) {
        // Beginning the painter already opened the first sheet, so a new page is asked for only
        // between pages; otherwise the job would start with a blank one.
        if (page > from) printer.newPage();
        pages.PrintPage(page);
    }
    return painter.end();
}

int CountTextViewPages(const CTextView& view, const QPrinter& printer, const PageMargins& margins) {
    // Measured on an image of the printer's resolution: fonts measure as on the printer.
    QImage probe(1, 1, QImage::Format_RGB32);
    const CSize dpi = PrinterDpi(printer);
    // Qt wants dots per metre and an inch is 0.0254 m, so 600 dpi becomes 23622. The image can be
    // a single pixel because nothing is drawn on it.
    probe.setDotsPerMeterX(qRound(dpi.cx / 0.0254));
    probe.setDotsPerMeterY(qRound(dpi.cy / 0.0254));
    QPainter painter(&probe);
    const CRect area = PageArea(printer);
    return TextViewPages(view, painter, dpi, area, margins).PageCount();
}

void RunPrintDialog(const CTextView& view, QPrinter& printer, Profile& profile, QWidget* parent) {
    const PageMargins margins = ReadPageMargins(profile);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The dialog needs a valid range, so the maximum is at least 1 whatever the count.
    dialog.setMinMax(1, std::max(1, CountTextViewPages(view, printer, margins)));
    if (dialog.exec() != QDialog::Accepted) return;
    // The text is laid out anew here, since the dialog may have changed the paper or the
    // resolution the count was based on.
    PrintTextView(view, printer, ReadPageMargins(profile));
}

void RunPrintPreview(const CTextView& view, QPrinter& printer, Profile& profile, QWidget* parent) {
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&](QPrinter* target) { PrintTextView(view, *target, ReadPageMargins(profile)); });
    preview.exec();
}

void RunPrintDirect(const CTextView& view, QPrinter& printer, Profile& profile) {
    // Every page: a range picked for an earlier print is not this job's.
    const QPrinter::PrintRange range = printer.printRange();
    printer.setPrintRange(QPrinter::AllPages);
    PrintTextView(view, printer, ReadPageMargins(profile));
    printer.setPrintRange(range);
}

bool RunPrintSetupDialog(QPrinter& printer, QWidget* parent) {
    // The print dialog without its per-job choices: the printer, and behind its
    // Properties the paper and orientation, kept on the printer for later prints.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) != QDialogButtonBox::AcceptRole &&
                buttons->buttonRole(button) != QDialogButtonBox::RejectRole)
                button->hide();  // copies and page range belong to each print
    }
    return dialog.exec() == QDialog::Accepted;
}

bool RunPageSetupDialog(Profile& profile, QWidget* parent) {
    // A printer of its own: only the margins are taken from the dialog.
    QPrinter printer;
    const PageMargins m = ReadPageMargins(profile);
    printer.setPageMargins(
        QMarginsF(m.left / 100.0, m.top / 100.0, m.right / 100.0, m.bottom / 100.0),
        QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, parent);
    // Paper and orientation are the printer's, chosen in Print Setup; here they would
    // be ignored, so they are not offered.
    HideGroupOf(dialog, "pageSizeCombo");
    HideGroupOf(dialog, "portrait");
    HideGroupOf(dialog, "pagesPerSheetCombo");
    if (dialog.exec() != QDialog::Accepted) return false;
    const QMarginsF mm = printer.pageLayout().margins(QPageLayout::Millimeter);
    const auto hundredths = [](qreal v) { return int(std::lround(v * 100)); };
    WritePageMargins(profile, {hundredths(mm.left()), hundredths(mm.top()), hundredths(mm.right()),
                               hundredths(mm.bottom())});
    return true;
}
