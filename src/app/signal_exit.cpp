// The end a signal asks for: the unsaved texts kept for the next start, then a quiet exit.
#include "app/signal_exit.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/document/tagvane_doc.h"
#include "app/exit_signals.h"
#include "app/local_path.h"
#include "app/windows/main_frame.h"

namespace {
// While the program is made to end, every dialog that comes up is closed as it shows:
// nobody may be there to answer it.
class DialogCloser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
        return false;
    }
};
}  // namespace

SignalExit::SignalExit(const std::vector<std::unique_ptr<CTagvaneDoc>>& documents,
                       const std::unique_ptr<CMainFrame>& mainFrame)
    : documents(documents), mainFrame(mainFrame) {}

SignalExit::~SignalExit() = default;

void SignalExit::Close() {
    if (!closing) {
        closing = true;
        CTagvaneDoc::CancelOpens(true);
        // The text of every modified document goes to the disk first: nothing else is copied.
        unkept.clear();
        for (const auto& doc : documents) {
            std::string error;
            if (!doc->KeepForRecovery(error)) {
                std::fprintf(stderr, "tagvane: the unsaved text of %s could not be kept: %s\n",
                             LocalPath(doc->Title()).c_str(), error.c_str());
                unkept.push_back(doc.get());
            }
        }
        dialogCloser = new DialogCloser(qApp);
        qApp->installEventFilter(dialogCloser);
        if (unkept.empty()) {
            // Everything is on the disk: whatever holds the program up, it ends soon.
            watchdog = std::make_unique<ExitWatchdog>(5);
        }
    }
    // An open still reading, or a dialog up, holds the exit up: they are cancelled first, and
    // the rest waits until their own loops have ended.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal || CTagvaneDoc::OpensInProgress() > 0) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
        QTimer::singleShot(20, mainFrame.get(), [this] { Close(); });
        return;
    }
    delete dialogCloser;
    dialogCloser = nullptr;
    CTagvaneDoc::CancelOpens(false);
    // What could not be kept is asked about, as a normal close asks; Cancel keeps the program.
    std::vector<QPointer<CTagvaneDoc>> ask(unkept.begin(), unkept.end());
    unkept.clear();
    for (const QPointer<CTagvaneDoc>& doc : ask) {
        if (doc && !doc->SaveModified()) {
            closing = false;
            return;
        }
    }
    if (mainFrame) mainFrame->CloseWithoutPrompts();
    QCoreApplication::quit();
}
