/*
 * Checks the command line at two levels. A table of argument lists goes through
 * ParseCommandLine(), and the returned action, files, text and new-instance flag are compared.
 * Then the built program is run to see that help and version text reach standard output with exit
 * code 0.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, FilesOptionsAndTheEndOfOptions) {
    struct Case {
        const char* name;
        QStringList args;
        Action action;
        QStringList files;
        const char* says;  // part of the text
    };
    // Help, version and failure drop the files named beside them: "a.html --help" gives Help and
    // an empty list. After "--" the same "--help" is a file name.
    const Case cases[] = {
        {"nothing", {}, Action::Run, {}, ""},
        {"every file, in order", {"a.html", "b/c.html", "d.html"}, Action::Run,
         {"a.html", "b/c.html", "d.html"}, ""},
        {"-- ends the options", {"--", "-dash.html", "--help"}, Action::Run,
         {"-dash.html", "--help"}, ""},
        {"help", {"a.html", "--help"}, Action::Help, {}, "Usage: tagvane [options] [FILE...]"},
        {"-h", {"-h"}, Action::Help, {}, "--version"},
        {"help beside a toolkit's option", {"-style", "fusion", "--help"}, Action::Help, {},
         "Usage:"},
        {"version", {"--version"}, Action::Version, {}, "Tagvane 2.1"},
        {"-v", {"-v", "x.html"}, Action::Version, {}, "Tagvane"},
        {"an unknown option", {"a.html", "--frobnicate"}, Action::Fail, {},
         "Unknown option 'frobnicate'"},
        {"a single-dash word is one option", {"-dde"}, Action::Fail, {}, "'dde'"},
        {"a program of its own", {"--new-instance", "a.html"}, Action::Run, {"a.html"}, ""},
    };
    for (const Case& c : cases) {
        // The program's own path goes first, as in argv; it must not turn up among the files.
        const CommandLine line = ParseCommandLine(QStringList{"/usr/bin/tagvane"} + c.args);
        EXPECT_EQ(line.action, c.action) << c.name;
        EXPECT_EQ(line.files, c.files) << c.name;
        // Taken from the arguments instead of a column. This holds while no row puts the option
        // after "--", where it would be a file name.
        EXPECT_EQ(line.newInstance, c.args.contains("--new-instance")) << c.name;
        EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.says))) << c.name << ": "
                                                                  << line.text.toStdString();
    }
}

// The real program answers on the terminal with no display at all.
TEST(CommandLineTest, HelpAndVersionNeedNoDisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the display or platform plugin that the tests themselves
    // run with.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    struct Case {
        const char* arg;
        int exitCode;
        const char* out;
        const char* err;
    };
    for (const Case& c : {Case{"--help", 0, "Usage:", ""}, Case{"--version", 0, "Tagvane 2.1", ""}}) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TAGVANE_BINARY), {QString::fromLatin1(c.arg)});
        ASSERT_TRUE(program.waitForFinished(30000)) << c.arg;
        // Checked before the exit code, which means nothing after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.arg;
        EXPECT_EQ(program.exitCode(), c.exitCode) << c.arg;
        EXPECT_TRUE(program.readAllStandardOutput().contains(c.out)) << c.arg;
        EXPECT_TRUE(program.readAllStandardError().contains(c.err)) << c.arg;
    }
}

}  // namespace
