#pragma once

// Shared pieces of the application tests: a fixture that gives every test its own
// settings, data and temporary folders, and helpers to answer modal dialogs and to wait
// for the browser.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include "app/windows/child_frame.h"
#include "app/windows/main_frame.h"
#include "app/tagvane_app.h"
#include "app/document/tagvane_doc.h"
#include "app/preview/tagvane_view.h"
#include "editor/ui/text_view_widget.h"
#include "html/view_html_src.h"

namespace apptest {

constexpr int kTimeoutMs = 30000;

// Owns the watchers of WhenModal, so that a test ends with none left waiting for a
// dialog of the next test.
inline QObject& ModalWatchers() {
    static QObject* const watchers = new QObject;
    return *watchers;
}

// Runs `act` on the next modal dialog once it is up (from inside its own event loop).
// The returned flag tells whether it ran.
inline std::shared_ptr<bool> WhenModal(std::function<void(QWidget*)> act) {
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer(&ModalWatchers());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        timer->deleteLater();
        *ran = true;
        act(modal);
    });
    timer->start();
    // Gives up after a while so that a test that never shows the dialog ends cleanly.
    QTimer::singleShot(kTimeoutMs, timer, [timer] { timer->deleteLater(); });
    return ran;
}

// Answers the next message box with `button`, keeping its text.
inline std::shared_ptr<bool> AnswerMessageBox(QMessageBox::StandardButton button,
                                              QString* text = nullptr) {
    return WhenModal([button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (text) *text = box->text();
        box->button(button)->click();
    });
}

// Answers the next message boxes, one after the other, with `buttons`.
inline std::shared_ptr<int> AnswerMessageBoxes(std::vector<QMessageBox::StandardButton> buttons,
                                               std::shared_ptr<int> answered = nullptr) {
    if (!answered) answered = std::make_shared<int>(0);
    if (buttons.empty()) return answered;
    WhenModal([buttons, answered](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        ++*answered;
        // The next answer waits for the next box: this one is hidden by the click.
        box->button(buttons.front())->click();
        AnswerMessageBoxes({buttons.begin() + 1, buttons.end()}, answered);
    });
    return answered;
}

// Answers the next file dialog with `path` (empty: cancel), keeping the dialog's look.
struct FileDialogSeen {
    bool shown = false;
    QString title;
    QStringList filters;
    QString defaultSuffix;
    QStringList proposed;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};
inline std::shared_ptr<FileDialogSeen> AnswerFileDialog(const QString& path) {
    auto seen = std::make_shared<FileDialogSeen>();
    WhenModal([seen, path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        seen->defaultSuffix = dialog->defaultSuffix();
        seen->proposed = dialog->selectedFiles();
        seen->mode = dialog->acceptMode();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    });
    return seen;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QStringList PreviewFilesIn(const QString& folder) {
    return QDir(folder).entryList({"TVP*"}, QDir::Files | QDir::System | QDir::Hidden);
}

inline QString PageText(QWebEngineView* browser) {
    QEventLoop loop;
    QString text;
    bool done = false;
    browser->page()->toPlainText([&](const QString& t) {
        text = t;
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(done) << "the browser did not answer";
    return text.trimmed();
}

// Every test runs on an empty settings folder (a first run), with its own folders for
// the desktop entry and for previews of unsaved documents.
class AppTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            saved.push_back({name, qgetenv(name)});
            const QString dir = root.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(dir));
            // The runtime folder must be the user's alone, or it is not taken.
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, dir.toLocal8Bit());
        }
    }
    void TearDown() override {
        app.reset();
        qDeleteAll(ModalWatchers().findChildren<QTimer*>());
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // Starts the application as main() does; the main window is then active.
    bool Start(const QStringList& args = {}) {
        app = std::make_unique<CTagvaneApp>();
        if (!app->InitInstance(args)) return false;
        return QTest::qWaitForWindowActive(app->MainFrame());
    }
    // Exits as the user does (Exit command), then ends the application object.
    void Exit() {
        Frame()->ExecuteCommand(57665);
        app->ExitInstance();
        app.reset();
    }

    CMainFrame* Frame() const { return app->MainFrame(); }
    CChildFrame* Child() const { return Frame()->ActiveChildFrame(); }
    CTagvaneDoc* Doc() const { return Child() ? Child()->Document() : nullptr; }
    TextViewWidget* Source() const { return Child()->SourceWidget(); }
    CViewHTMLSrc* SourceView() const { return Child()->SourceView(); }
    QStringList Titles() const {
        QStringList titles;
        for (QMdiSubWindow* w : Frame()->MdiArea()->subWindowList()) titles << w->windowTitle();
        return titles;
    }
    QString SettingsFile() const { return root.filePath("XDG_CONFIG_HOME/Marrowick/Tagvane.conf"); }
    QString DataFile(const QString& name) const { return root.filePath(name); }
    // A file of the test's own with these bytes, in folders made as needed.
    QString MakeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = DataFile(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    QString TempFolder() const { return root.filePath("TMPDIR"); }

    // A switch of face that refreshes the preview, waited for until the page is loaded. The
    // preview is made at its first showing, by the action itself; its page loads later.
    bool LoadsPreview(const std::function<void()>& action) {
        std::unique_ptr<QSignalSpy> loaded;
        if (CTagvaneView* preview = Child()->PreviewView())
            loaded =
                std::make_unique<QSignalSpy>(preview->Browser(), &QWebEngineView::loadFinished);
        action();
        if (!loaded && Child()->PreviewView())
            loaded = std::make_unique<QSignalSpy>(Child()->PreviewView()->Browser(),
                                                  &QWebEngineView::loadFinished);
        return loaded && loaded->wait(kTimeoutMs) && loaded->takeLast().at(0).toBool();
    }

    QTemporaryDir root;
    std::vector<std::pair<const char*, QByteArray>> saved;
    std::unique_ptr<CTagvaneApp> app;
};

}  // namespace apptest
