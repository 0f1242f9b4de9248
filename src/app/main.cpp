// The program's start: the command line, the application object, the event loop.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>

#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/tagvane_app.h"
#include "app/windows/main_frame.h"
#include "res/command_ids.h"
#include "res/icon_files.h"

namespace {
// --help, --version or a refused option: said on the terminal; the exit code, or -1 to run.
int Answered(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            std::fputs(line.text.toLocal8Bit().constData(), stdout);
            return 0;
        case CommandLine::Action::Fail:
            std::fputs(line.text.toLocal8Bit().constData(), stderr);
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    return -1;
}
}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer before anything asks for a display.
    QStringList raw;
    for (int i = 0; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    const CommandLine early = ParseCommandLine(raw);
    if (early.action == CommandLine::Action::Help || early.action == CommandLine::Action::Version)
        return Answered(early);

    QApplication qapp(argc, argv);
    // Wayland's app id and the X window's match to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("tagvane"));
    // Without the toolkit's own options (-style, -platform, ...), which it has taken.
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    if (const int code = Answered(line); code >= 0) return code;
    // The program already running for this user and display takes the files and shows
    // them; this start ends.
    QStringList files;
    for (const QString& file : line.files) files << QFileInfo(file).absoluteFilePath();
    const QString socket = InstanceChannel::SocketPath();
    if (!line.newInstance && InstanceChannel::HandOver(socket, files)) return 0;

    CTagvaneApp app;
    const bool started = app.InitInstance(files);
    InstanceChannel channel;
    if (started && !line.newInstance && channel.Listen(socket)) {
        QObject::connect(&channel, &InstanceChannel::filesArrived, &qapp,
                         [&app](const QStringList& handed) {
                             app.OpenFiles(handed);
                             if (QWidget* frame = app.MainFrame()) {
                                 if (frame->isMinimized()) frame->showNormal();
                                 frame->raise();
                                 frame->activateWindow();
                             }
                         });
    }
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
