#include "app/tagvane_view.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/tagvane_doc.h"
#include "editor/preview_file.h"

namespace {
std::string LocalName(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

CTagvaneView::CTagvaneView(CTagvaneDoc* doc, QWidget* parent)
    : QWidget(parent), document(doc), browser(new QWebEngineView(this)) {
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
    QString path = GetPreviewFile();
    if (path.isEmpty()) return;
    const std::string text = document->GetSourceText();
    PreviewWrite written = WritePreviewFile(LocalName(path), text);
    if (written == PreviewWrite::Missing) {
        // Removed behind our back (a clean-up of the temporary folder): make a new one.
        previewFile.clear();
        path = GetPreviewFile();
        if (path.isEmpty()) return;
        written = WritePreviewFile(LocalName(path), text);
    }
    if (written == PreviewWrite::Missing || written == PreviewWrite::CannotOpen) return;
    // A proper file address, so that spaces, '#' or '?' in the path do not cut it short.
    browser->load(QUrl::fromLocalFile(path));
}

QString CTagvaneView::GetPreviewFile() {
    if (document == nullptr || document->previewView == nullptr) return {};
    const QString& docPath = document->PathName();
    if (docPath != lastDocPath) {
        DeletePreviewFile();
        lastDocPath = docPath;
    }
    if (!previewFile.isEmpty()) return previewFile;

    QString folder = docPath.left(docPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (folder.isEmpty()) folder = QDir::tempPath();
    const std::string made = CreatePreviewFile(LocalName(folder));
    if (made.empty()) return {};
    previewFile = QFile::decodeName(QByteArray::fromStdString(made));
    return previewFile;
}

void CTagvaneView::DeletePreviewFile() {
    if (previewFile.isEmpty()) return;
    RemovePreviewFile(LocalName(previewFile));
    previewFile.clear();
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
