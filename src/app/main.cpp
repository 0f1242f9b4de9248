#include <QApplication>

#include "app/tagvane_app.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    CTagvaneApp app;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args)) {
        app.ExitInstance();
        return 1;
    }
    int rc = QApplication::exec();
    int exitCode = app.ExitInstance();
    return rc != 0 ? rc : exitCode;
}
