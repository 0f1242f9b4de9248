// What the program is asked to do on its command line.
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
// Fills only the --version answer below; a new release has to change it here and in the About box
// text alike.
constexpr char kVersion[] = "2.1";  // as the About box says

// Written by hand, as the options below are added without descriptions: a new option needs its
// line here too.
QString HelpText(const QString& program) {
    return QStringLiteral(
               "Usage: %1 [options] [FILE...]\n"
               "Edit HTML files: each in its own window, as coloured source and as a preview.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Show this help and exit.\n"
               "  -v, --version  Show the version and exit.\n"
               "  --new-instance Start a program of its own; without it, the files go to the\n"
               "                 program already running on this display, which shows them.\n"
               "  --             End the options: every argument after it is a file.\n"
               "\n"
               "Arguments:\n"
               "  FILE           A file to open; one that does not exist yet is made by the\n"
               "                 first Save.\n")
        .arg(program);
}
}  // namespace

// Fills `files` and `newInstance` only for Run, and `text` only for the other actions; printing
// and exiting are left to the caller.
CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-dde" is one unknown option, not -d -d -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption newInstance(QStringLiteral("new-instance"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(newInstance);
    // parse() reports a bad option by returning false, where process() would end the program.
    // Options it did recognise stay set, so "--bogus --help" still reaches the help branch.
    const bool parsed = parser.parse(arguments);
    // "/usr/bin/tagvane" is shown as "tagvane".
    const QString program =
        arguments.isEmpty() ? QStringLiteral("tagvane") : QFileInfo(arguments.front()).fileName();

    CommandLine line;
    // The order decides: "-v -h" gives help, and a parse error counts only when neither is set.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        line.text = HelpText(program);
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("Tagvane %1\n").arg(QLatin1String(kVersion));
    } else if (!parsed) {
        line.action = CommandLine::Action::Fail;
        // Both values go into one arg() call, so a "%1" typed in a refused option is not replaced
        // in turn.
        line.text = QStringLiteral("%1: %2\nTry '%1 --help' for more.\n")
                        .arg(program, parser.errorText());
    } else {
        line.files = parser.positionalArguments();
        line.newInstance = parser.isSet(newInstance);
    }
    return line;
}
