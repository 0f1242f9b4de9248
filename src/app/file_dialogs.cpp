// The program's Open, Save and Save As dialogs and their file type filters.
#include "app/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "res/command_ids.h"
#include "res/strings.h"

namespace {

QString Text(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// The dialog matches space-separated patterns in the last pair of parentheses and, with
// the details hidden, shows what comes before them.
QString Filter(const QString& description, QStringList patterns) {
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString AllFilesFilter() {
    // "*.*" means every file where that text comes from; here that is "*".
    return Filter(Text(LoadString(IDS_ALL_FILES_FILTER)), {QStringLiteral("*")});
}

// The folder of the last file chosen, where the next dialog starts unless a file's own
// folder is given.
QString& LastFolder() {
    static QString folder;
    return folder;
}

// Options first: the dialog takes them before any other property.
void Prepare(QFileDialog& dialog) {
    // Our own dialog everywhere, so that the filters read as they are written.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    if (!LastFolder().isEmpty()) dialog.setDirectory(LastFolder());
}

QString Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    LastFolder() = QFileInfo(files.front()).absolutePath();
    return files.front();
}

}  // namespace

QStringList HtmlFileFilters() {
    const QString patterns = Text(LoadString(IDS_HTML_FILTER_PATTERNS));
    return {Filter(QStringLiteral("HTML Files (%1)").arg(patterns),
                   patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)),
            AllFilesFilter()};
}

QStringList DocumentFileFilters() {
    const QString ext = Text(DocTemplateField(DocField::FilterExt));
    return {Filter(Text(DocTemplateField(DocField::FilterName)), {QLatin1Char('*') + ext}),
            AllFilesFilter()};
}

QString PromptOpenFileName(QWidget* parent) {
    QFileDialog dialog(parent, Text(LoadString(IDS_OPEN_FILE_TITLE)));
    Prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(HtmlFileFilters());
    return Run(dialog);
}

QString PromptSaveFileName(QWidget* parent, const QString& proposedName) {
    QFileDialog dialog(parent, Text(LoadString(IDS_SAVE_FILE_TITLE)));
    Prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(DocumentFileFilters());
    dialog.setDefaultSuffix(Text(DocTemplateField(DocField::FilterExt)).mid(1));
    dialog.selectFile(proposedName);
    return Run(dialog);
}

QString PromptSaveAsFileName(QWidget* parent, const QString& proposedName) {
    QFileDialog dialog(parent, Text(LoadString(IDS_SAVE_FILE_TITLE)));
    Prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(HtmlFileFilters());
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    return Run(dialog);
}
