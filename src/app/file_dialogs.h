#pragma once

// The program's file dialogs. Each returns the chosen path, or an empty string when the
// user cancels.

#include <QString>
#include <QStringList>

class QWidget;

// Open: the HTML types first, then all files; the file must exist.
QString PromptOpenFileName(QWidget* parent);
// Save of a document without a usable file: the document type's filter, its extension
// added to a name typed without one; `proposedName` fills the name field.
QString PromptSaveFileName(QWidget* parent, const QString& proposedName);
// Save As: the HTML types first, then all files; no extension is added;
// `proposedName` (the document's file) fills the name field.
QString PromptSaveAsFileName(QWidget* parent, const QString& proposedName = QString());

// The filter entries of the Open and Save As dialogs, in the form the dialog takes. Each
// entry shows its description, which names the patterns the way the string table does;
// the patterns after it are what the dialog matches with.
QStringList HtmlFileFilters();
// The filter entries of the Save dialog.
QStringList DocumentFileFilters();
