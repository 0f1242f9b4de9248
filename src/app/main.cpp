// The program's entry: prepares the browser, starts the application and runs it.
#include <QApplication>
#include <QIcon>

#include "app/preview/webengine_setup.h"
#include "app/tagvane_app.h"
#include "res/command_ids.h"
#include "res/icon_files.h"

int main(int argc, char** argv) {
    // The browser must be prepared before the application object exists.
    PrepareWebEngine();
    QApplication qapp(argc, argv);
    CTagvaneApp app;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const bool started = app.InitInstance(args);
    // After InitInstance: the icons are registered with the main window.
    QApplication::setWindowIcon(
        QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(IconFile(IDR_MAINFRAME))));
    if (!started) {
        app.ExitInstance();
        return 1;
    }
    const int rc = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return rc != 0 ? rc : exitCode;
}
