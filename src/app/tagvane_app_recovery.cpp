#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "app/child_frame.h"
#include "app/local_path.h"
#include "app/main_frame.h"
#include "app/tagvane_app.h"
#include "app/tagvane_doc.h"
#include "editor/recovery_store.h"
#include "res/strings.h"

// What is kept when the program is made to end without a word from the user, and the offer
// to take it back at the next start.

QString CTagvaneApp::RecoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tagvane/recovery");
}

QString CTagvaneApp::RuntimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tagvane");
}

void CTagvaneApp::KeepUnsavedForRecovery() {
    RecoveryStore store(LocalPath(RecoveryFolder()));
    for (const auto& doc : documents) {
        if (!doc->IsModified()) continue;
        std::string error;
        if (!store.Keep(doc->GetSourceText(), LocalPath(doc->PathName()), LocalPath(doc->Title()),
                        error))
            // Nobody is there to ask; the terminal that sent the signal may read this.
            std::fprintf(stderr, "tagvane: the unsaved text of %s could not be kept in %s: %s\n",
                         LocalPath(doc->Title()).c_str(), LocalPath(RecoveryFolder()).c_str(),
                         error.c_str());
    }
}

void CTagvaneApp::CloseForSignal() {
    if (!closingForSignal) {
        closingForSignal = true;
        KeepUnsavedForRecovery();
    }
    // A modal dialog would hold the exit up: it is cancelled first, and the rest waits until
    // its own loop has ended.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, mainFrame.get(), [this] { CloseForSignal(); });
        return;
    }
    if (mainFrame) mainFrame->CloseWithoutPrompts();
    QCoreApplication::quit();
}

void CTagvaneApp::OfferRecovery() {
    RecoveryStore store(LocalPath(RecoveryFolder()));
    const auto entries = store.Entries();
    if (entries.empty() || !mainFrame) return;

    QStringList names;
    for (const auto& entry : entries)
        names << QDir::toNativeSeparators(
            FromLocalPath(entry.path.empty() ? entry.title : entry.path));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tagvane"),
                    QStringLiteral("Tagvane was closed while documents had unsaved changes. "
                                   "Their text was kept:\n\n%1\n\nOpen it again?")
                        .arg(names.join(QLatin1Char('\n'))),
                    QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel, mainFrame.get());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Open"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Later"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    mainFrame->activateWindow();                // the question came before the window had the focus
    if (answer == QMessageBox::Cancel) return;  // asked again at the next start

    for (const auto& entry : entries) {
        if (answer == QMessageBox::Yes) {
            std::string text;
            if (!store.ReadText(entry, text) || !OpenRecovered(text, FromLocalPath(entry.path)))
                continue;  // kept for another try
        }
        store.Remove(entry);
    }
}

CTagvaneDoc* CTagvaneApp::OpenRecovered(const std::string& text, const QString& path) {
    CTagvaneDoc* doc = AddDocument();
    CChildFrame* frame = CreateFrame(doc);
    doc->OnNewDocument(QString::fromLatin1(DocTemplateField(DocField::DocName)) +
                       QString::number(++untitledCount));
    doc->TakeRecoveredText(text);
    // Back on its own file, so that Save writes where the user meant, but not yet saved.
    if (!path.isEmpty()) doc->SetPathName(path, false);
    frame->InitialUpdateFrame();
    frame->ActivateFrame();
    return doc;
}
