#pragma once

// The Preview face: a browser showing the document's text as of the last refresh.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

#include "app/preview_face.h"

class CTagvaneDoc;
class PreviewLedger;
class QPrinter;
class QLabel;
class QProgressDialog;
class QWebEngineView;

// The Preview face of a document window: a browser showing the document's text as of the
// last refresh. The text is written to a preview file of this view's own beside the
// document, so that the page's relative links, images and style sheets resolve as they
// would for the saved file; its script can read no local file (PreviewRequestGuard).
// Nothing is written until the document has its text.
class CTagvaneView : public QWidget, public PreviewFace {
    Q_OBJECT
public:
    // The files this view makes are noted in `previewNotes` (when given) while they exist,
    // so that a later run can remove what a killed one left behind.
    explicit CTagvaneView(CTagvaneDoc* doc, PreviewLedger* previewNotes = nullptr,
                          QWidget* parent = nullptr);
    ~CTagvaneView() override;  // deletes the preview file

    QWidget* Widget() override { return this; }
    CTagvaneView* View() override { return this; }

    void OnInitialUpdate() override;
    // Refresh: writes the document's whole text to the preview file and loads it. When no
    // file can be made or written, the face says why instead.
    void OnUpdate() override;

    // The file to write, made on first need beside the document or else in the temporary
    // folder, or empty when no preview can be made (the document has no text yet, or no file
    // could be created). A change of the document's path gives a new file
    // in the new folder.
    QString GetPreviewFile();
    void DeletePreviewFile();
    const QString& PreviewFile() const { return previewFile; }
    // What the face shows instead of the page when the last refresh failed; empty otherwise.
    const QString& Problem() const { return problem; }
    // A line above the page (empty: none), for what the user should know of how it is kept.
    void SetNotice(const QString& text) override;
    QString Notice() const;
    // Told of the text each refresh has just written, before the page loads it.
    void OnWritten(std::function<void(std::string_view)> tell) { tellWritten = std::move(tell); }

    CTagvaneDoc* Document() const { return document; }
    QWebEngineView* Browser() const { return browser; }

    // Asks for a printer (the program's, as Print Setup left it), then prints the page
    // shown.
    void Print() override;
    // Prints the page shown on `printer` without asking: a PDF file is the browser's own
    // PDF, with its text as text; a real printer gets the browser's pages. The browser
    // prints in the background, with a progress window, and reports with printDone; until
    // then a further print is refused and false returned.
    bool PrintTo(std::unique_ptr<QPrinter> printer);
    // Print Preview: the browser's pages as they will print.
    void PrintPreview() override;
    bool IsPrinting() const { return printing; }

Q_SIGNALS:
    void printDone(bool ok);

private:
    void ShowProblem(const QString& text);
    void OnPrintFinished(bool ok);
    // Lets go of the file's name without touching what is there now.
    void ForgetPreviewFile();

    CTagvaneDoc* document;
    PreviewLedger* previewNotes;
    QWebEngineView* browser;
    QLabel* notice;
    std::function<void(std::string_view)> tellWritten;
    std::unique_ptr<QPrinter> printer;  // kept alive while the browser prints on it
    bool printing = false;
    QProgressDialog* progress = nullptr;
    QString previewFile;
    QString lastDocPath;
    QString problem;
    QString lastProblem;  // why GetPreviewFile last came back empty
};
