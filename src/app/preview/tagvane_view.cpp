// The Preview face: its preview file, its page, and printing it.
#include "app/preview/tagvane_view.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cerrno>
#include <cstring>

#include "app/document/tagvane_doc.h"
#include "app/local_path.h"
#include "app/preview/preview_request_guard.h"
#include "app/preview/webengine_setup.h"
#include "editor/ui/text_view_printing.h"
#include "files/preview_file.h"

CTagvaneView::CTagvaneView(CTagvaneDoc* doc, PreviewLedger* previewNotes, QWidget* parent)
    : QWidget(parent),
      document(doc),
      previewNotes(previewNotes),
      browser(new QWebEngineView(this)),
      notice(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    notice->setWordWrap(true);
    notice->setMargin(4);
    notice->setAutoFillBackground(true);
    notice->setBackgroundRole(QPalette::ToolTipBase);
    notice->setForegroundRole(QPalette::ToolTipText);
    notice->hide();
    layout->addWidget(notice);
    layout->addWidget(browser, 1);
    setFocusProxy(browser);
    SetUpPreviewPage(browser->page());

    // The printer is let go only once the browser is done with it, and not from inside the
    // browser's own notification.
    connect(browser, &QWebEngineView::printFinished, this, &CTagvaneView::OnPrintFinished,
            Qt::QueuedConnection);
    connect(
        browser->page(), &QWebEnginePage::pdfPrintingFinished, this,
        [this](const QString&, bool ok) { OnPrintFinished(ok); }, Qt::QueuedConnection);
    // A page that asks to be printed gets the same dialog as the menu's Print.
    connect(browser, &QWebEngineView::printRequested, this, &CTagvaneView::Print);
}

CTagvaneView::~CTagvaneView() {
    // The browser goes first, so that it no longer holds the file it shows.
    delete browser;
    browser = nullptr;
    printer.reset();
    DeletePreviewFile();
}

void CTagvaneView::OnInitialUpdate() { OnUpdate(); }

void CTagvaneView::SetNotice(const QString& text) {
    notice->setText(text);
    notice->setVisible(!text.isEmpty());
}

QString CTagvaneView::Notice() const { return notice->text(); }

void CTagvaneView::OnUpdate() {
    if (document == nullptr || !document->HasText()) return;
    const std::string text = document->GetSourceText();
    QString path = GetPreviewFile();
    PreviewWrite written =
        path.isEmpty() ? PreviewWrite::Missing : WritePreviewFile(LocalPath(path), text);
    if (written == PreviewWrite::Missing || written == PreviewWrite::CannotOpen) {
        // Removed behind our back (a clean-up of the temporary folder), or something else put
        // in its place (a link): that name is no longer ours. Make a new file.
        ForgetPreviewFile();
        path = GetPreviewFile();
        written = path.isEmpty() ? PreviewWrite::Missing : WritePreviewFile(LocalPath(path), text);
    }
    if (written != PreviewWrite::Written) {
        if (written == PreviewWrite::Incomplete)
            ShowProblem(QStringLiteral("The preview file %1 could not be written whole.")
                            .arg(QDir::toNativeSeparators(path)));
        else if (!path.isEmpty())
            ShowProblem(QStringLiteral("The preview file %1 could not be written.")
                            .arg(QDir::toNativeSeparators(path)));
        else
            ShowProblem(lastProblem);
        return;
    }
    problem.clear();
    if (tellWritten) tellWritten(text);
    // Through the preview's own scheme, so that the page's script reads no local file.
    browser->load(PreviewRequestGuard::PageUrl(path));
}

void CTagvaneView::ShowProblem(const QString& text) {
    problem = text;
    browser->setHtml(QStringLiteral("<html><body><p>No preview: %1</p></body></html>")
                         .arg(text.toHtmlEscaped()));
}

namespace {
// Why no preview file could be made in a folder, from what the last try left in errno.
QString CreateFailure(const QString& folder, int err) {
    const QString why = err == EEXIST ? QStringLiteral("every preview file name is taken")
                                      : QString::fromLocal8Bit(std::strerror(err));
    return QStringLiteral("no preview file can be made in %1 (%2)")
        .arg(QDir::toNativeSeparators(folder), why);
}
}  // namespace

QString CTagvaneView::GetPreviewFile() {
    if (document == nullptr || !document->HasText()) return {};
    const QString& docPath = document->PathName();
    if (docPath != lastDocPath) {
        DeletePreviewFile();
        lastDocPath = docPath;
    }
    if (!previewFile.isEmpty()) return previewFile;

    // Beside the document, so that its relative links resolve; where that cannot be, in the
    // temporary folder, so that the page still shows.
    QStringList folders;
    const QString beside = docPath.left(docPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (!beside.isEmpty()) folders << beside;
    if (!QDir::tempPath().isEmpty()) folders << QDir::tempPath();
    QStringList failures;
    for (const QString& folder : folders) {
        errno = 0;
        const std::string made = CreatePreviewFile(LocalPath(folder));
        if (made.empty()) {
            failures << CreateFailure(folder, errno ? errno : EEXIST);
            continue;
        }
        previewFile = FromLocalPath(made);
        if (previewNotes) previewNotes->Add(made);
        return previewFile;
    }
    lastProblem = failures.join(QStringLiteral("; ")) + QLatin1Char('.');
    return {};
}

void CTagvaneView::ForgetPreviewFile() {
    if (previewFile.isEmpty()) return;
    if (previewNotes) previewNotes->Remove(LocalPath(previewFile));
    previewFile.clear();
}

void CTagvaneView::DeletePreviewFile() {
    if (previewFile.isEmpty()) return;
    RemovePreviewFile(LocalPath(previewFile));
    ForgetPreviewFile();
}

namespace {

// A printer of the job's own with the settings of `chosen`, which stays free for the next
// print while the browser works on this one.
std::unique_ptr<QPrinter> JobPrinter(const QPrinter& chosen) {
    auto job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job->setOutputFormat(chosen.outputFormat());
    if (chosen.outputFormat() == QPrinter::NativeFormat) job->setPrinterName(chosen.printerName());
    job->setOutputFileName(chosen.outputFileName());
    job->setPageLayout(chosen.pageLayout());
    job->setCopyCount(chosen.copyCount());
    job->setCollateCopies(chosen.collateCopies());
    job->setColorMode(chosen.colorMode());
    job->setDuplex(chosen.duplex());
    job->setDocName(chosen.docName());
    return job;
}

}  // namespace

void CTagvaneView::Print() {
    if (printing) return;  // the browser is still printing the last request
    QPrinter& chosen = SharedPrinter();
    QPrintDialog dialog(&chosen, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(JobPrinter(chosen));
}

bool CTagvaneView::PrintTo(std::unique_ptr<QPrinter> target) {
    if (printing || !target) return false;
    printing = true;
    printer = std::move(target);
    progress = new QProgressDialog(QStringLiteral("Printing the page..."), QString(), 0, 0, this);
    progress->setWindowTitle(QStringLiteral("Print"));
    progress->setWindowModality(Qt::NonModal);  // the program goes on meanwhile
    progress->setMinimumDuration(0);
    progress->show();
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // The browser's own PDF keeps the text as text, where pages painted through the
        // printer become a large image each.
        browser->page()->printToPdf(printer->outputFileName(), printer->pageLayout());
    } else {
        browser->print(printer.get());
    }
    return true;
}

void CTagvaneView::OnPrintFinished(bool ok) {
    if (!printing) return;  // a preview's pages, not a print of ours
    printing = false;
    printer.reset();
    if (progress) {
        progress->close();
        progress->deleteLater();
        progress = nullptr;
    }
    if (!ok)
        QMessageBox::warning(this, QStringLiteral("Print"),
                             QStringLiteral("The page could not be printed."));
    Q_EMIT printDone(ok);
}

void CTagvaneView::PrintPreview() {
    if (printing) return;
    auto target = JobPrinter(SharedPrinter());
    QPrintPreviewDialog preview(target.get(), this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* pages) {
        // The preview takes its pages when this returns: wait for the browser's.
        QEventLoop wait;
        connect(browser, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
        browser->print(pages);
        wait.exec();
    });
    preview.exec();
}
