#pragma once
// What the program is asked to do on its command line: open files, or answer --help or
// --version on the terminal without a display.

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action action = Action::Run;
    // Every file named, in order; "--" ends the options, so a name may start with "-".
    QStringList files;
    // Start a program of its own instead of handing the files to the running one.
    bool newInstance = false;
    // What --help, --version or a refused option prints (a refusal on stderr).
    QString text;
};

// `arguments` starts with the program's own name, as QCoreApplication::arguments does.
// Help and version win over anything else on the line, options a toolkit takes among
// them, so that they answer before any window system is asked for.
CommandLine ParseCommandLine(const QStringList& arguments);
