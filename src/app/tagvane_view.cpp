#include "app/tagvane_view.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <cerrno>
#include <cstring>

#include "app/local_path.h"
#include "app/tagvane_doc.h"
#include "editor/preview_file.h"

CTagvaneView::CTagvaneView(CTagvaneDoc* doc, PreviewLedger* previewNotes, QWidget* parent)
    : QWidget(parent),
      document(doc),
      previewNotes(previewNotes),
      browser(new QWebEngineView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    setFocusProxy(browser);

    // The printer is let go only once the browser is done with it, and not from inside the
    // browser's own notification.
    connect(
        browser, &QWebEngineView::printFinished, this, [this](bool) { printer.reset(); },
        Qt::QueuedConnection);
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
    // A proper file address, so that spaces, '#' or '?' in the path do not cut it short.
    browser->load(QUrl::fromLocalFile(path));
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

void CTagvaneView::Print() {
    if (printer) return;  // the browser is still printing the last request
    auto chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(chosen.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(std::move(chosen));
}

bool CTagvaneView::PrintTo(std::unique_ptr<QPrinter> target) {
    if (printer || !target) return false;
    printer = std::move(target);
    browser->print(printer.get());
    return true;
}
