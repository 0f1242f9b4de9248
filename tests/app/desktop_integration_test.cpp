/*
 * Checks what a start of the program leaves for the desktop: an entry offering it for HTML files,
 * an association in mimeapps.list and a refreshed MIME cache. The text functions are tested first,
 * with tables of input and expected output. The fixture then points the environment at temporary
 * folders, where RegisterEditVerb runs for real and the tests read its files back. The variables
 * belong to the whole process, so SetUp saves them before changing them and TearDown restores
 * them. The last suite repeats the run with links planted in the home and demands that nothing
 * behind them changes.
 */
#include "app/desktop_integration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "support/foreign_home.h"
#include "support/warnings_seen.h"

namespace {

// Reads an Exec value back the way a desktop reads it: first the string escapes, then the
// quoted arguments. Written from the desktop-entry rules, independently of the writer.
QStringList ParseExec(const QString& value) {
    // First pass, the string escapes: two backslashes become one, so \\" in the file leaves \" for
    // the second pass. An unknown escape gives the character itself, and a lone backslash at the
    // very end falls to the else branch and is kept.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == 'n'   ? QChar('\n')
                         : next == 't' ? QChar('\t')
                         : next == 'r' ? QChar('\r')
                         : next == 's' ? QChar(' ')
                                       : next;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass, splitting at spaces outside quotes. inArg is kept apart from arg so that a run
    // of spaces makes no empty arguments, while a quoted empty string still counts as one.
    QStringList args;
    QString arg;
    bool quoted = false;
    bool inArg = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character as it is, so an escaped quote
            // does not end the argument.
            if (c == '\\' && i + 1 < unescaped.size())
                arg += unescaped[++i];
            else if (c == '"')
                quoted = false;
            else
                arg += c;
        } else if (c == ' ') {
            if (inArg) args << arg;
            arg.clear();
            inArg = false;
        } else {
            inArg = true;
            if (c == '"')
                quoted = true;
            else
                arg += c;
        }
    }
    // The last argument has no space after it to end it, so it is added here.
    if (inArg) args << arg;
    // Field codes: "%%" is a percent sign.
    for (QString& a : args)
        if (a != "%F") a.replace("%%", "%");
    // By now "/opt/100%%/tv%%f" is back to "/opt/100%/tv%f", while the separate %F argument stays
    // a field code.
    return args;
}

// Two layers of quoting add up here. A quote, dollar sign, backtick or backslash in the path gets
// one backslash for the quoted argument, and the string escapes then double that backslash. So
// $HOME becomes \\$HOME, and a single backslash in the path becomes four. A tab or line break
// needs only the outer layer, \t or \n.
TEST(DesktopIntegration, ExecLineQuotesThePathAsDesktopEntriesRequire) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // The expected values are raw strings, so their backslashes are the very ones in the file. The
    // last row is an ordinary string because its \x bytes have to be translated; it shows that
    // UTF-8, semicolons and # pass through unchanged.
    const Case cases[] = {
        {"/usr/bin/tagvane", R"("/usr/bin/tagvane" %F)"},
        {"/opt/my apps/tag vane", R"("/opt/my apps/tag vane" %F)"},
        {R"(/opt/say "hi"/tv)", R"("/opt/say \\"hi\\"/tv" %F)"},
        {"/opt/it's/tv", R"("/opt/it's/tv" %F)"},
        {"/opt/$HOME/tv", R"("/opt/\\$HOME/tv" %F)"},
        {"/opt/`id`/tv", R"("/opt/\\`id\\`/tv" %F)"},
        {R"(/opt/back\slash/tv)", R"("/opt/back\\\\slash/tv" %F)"},
        {"/opt/100%/tv%f", R"("/opt/100%%/tv%%f" %F)"},
        {"/opt/tab\there/tv", R"("/opt/tab\there/tv" %F)"},
        {"/opt/new\nline/tv", R"("/opt/new\nline/tv" %F)"},
        {"/opt/caf\xc3\xa9;#/tv", "\"/opt/caf\xc3\xa9;#/tv\" %F"},
    };
    // Each path is checked against the exact text and also by reading that text back. The second
    // check would catch a row of the table that repeats a mistake of the writer.
    for (const Case& c : cases) {
        const QString program = QString::fromUtf8(c.program);
        EXPECT_EQ(EditVerbExecLine(program), QString::fromUtf8(c.exec)) << c.program;
        EXPECT_EQ(ParseExec(EditVerbExecLine(program)), (QStringList{program, "%F"})) << c.program;
        // What a later start reads back to find the program the entry runs.
        EXPECT_EQ(EditVerbProgram(EditVerbEntry(program)), program) << c.program;
    }
}

// WithAddedAssociation gets the whole text of a mimeapps.list and gives back the whole new text,
// so these cases need no files. What is not the line of the type, or a group left empty by a
// removal, has to come back byte for byte.
TEST(DesktopIntegration, AssociationsChangeOnlyTheLineOfTheType) {
    // `add` chooses between adding the id to the type's line and taking it out again.
    struct Case {
        const char* name;
        const char* before;
        bool add;
        const char* after;
    };
    const char* id = "tv.desktop";
    // When adding, the id goes behind those already listed, so "other.desktop" first gets its
    // missing semicolon and then "tv.desktop;", with the spaces around = kept. An id already
    // listed, or listed under Removed Associations, leaves the text alone. When removing, only
    // Added Associations is touched: a line left without ids goes, and a group left without lines
    // goes with its heading and the blank line that set it apart.
    const Case cases[] = {
        {"NoFile", "", true, "[Added Associations]\ntext/html=tv.desktop;\n"},
        {"DefaultStaysUntouched", "[Default Applications]\ntext/html=browser.desktop\n", true,
         "[Default Applications]\ntext/html=browser.desktop\n\n"
         "[Added Associations]\ntext/html=tv.desktop;\n"},
        {"AppendedAfterOthers",
         "[Added Associations]\ntext/html = other.desktop\nimage/png=viewer.desktop;\n\n"
         "[Default Applications]\ntext/html=browser.desktop;\n",
         true,
         "[Added Associations]\ntext/html = "
         "other.desktop;tv.desktop;\nimage/png=viewer.desktop;\n\n"
         "[Default Applications]\ntext/html=browser.desktop;\n"},
        {"NewKeyAtTheEndOfItsGroup",
         "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
         "text/html=browser.desktop;\n",
         true,
         "[Added Associations]\nimage/png=viewer.desktop;\ntext/html=tv.desktop;\n\n"
         "[Default Applications]\ntext/html=browser.desktop;\n"},
        {"AlreadyThere", "[Added Associations]\ntext/html=tv.desktop;other.desktop;", true,
         "[Added Associations]\ntext/html=tv.desktop;other.desktop;"},
        {"RemovedByTheUser", "[Removed Associations]\ntext/html=tv.desktop;\n", true,
         "[Removed Associations]\ntext/html=tv.desktop;\n"},
        {"WithoutFinalLineBreak", "# mine\n[Added Associations]\ntext/plain=ed.desktop", true,
         "# mine\n[Added Associations]\ntext/plain=ed.desktop\ntext/html=tv.desktop;\n"},
        {"CarriageReturnKept", "[Added Associations]\r\ntext/html=a.desktop;\r\n", true,
         "[Added Associations]\r\ntext/html=a.desktop;tv.desktop;\r\n"},
        {"TakenFromOthers", "[Added Associations]\ntext/html=a.desktop;tv.desktop;b.desktop;\n",
         false, "[Added Associations]\ntext/html=a.desktop;b.desktop;\n"},
        {"LastOneTakesTheLine", "[Added Associations]\ntext/html=tv.desktop;\nx/y=z;\n", false,
         "[Added Associations]\nx/y=z;\n"},
        {"EmptiedGroupGoesAtTheEnd",
         "[Default Applications]\ntext/html=b.desktop\n\n[Added "
         "Associations]\ntext/html=tv.desktop;\n",
         false, "[Default Applications]\ntext/html=b.desktop\n"},
        {"EmptiedGroupGoesInTheMiddle",
         "[Added Associations]\ntext/html=tv.desktop;\n\n[Default Applications]\nx/y=z;\n", false,
         "[Default Applications]\nx/y=z;\n"},
        {"DefaultNeverTaken", "[Default Applications]\ntext/html=tv.desktop;\n", false,
         "[Default Applications]\ntext/html=tv.desktop;\n"},
    };
    // Comparing the full text makes line endings count too: the \r\n of one case and the missing
    // last line break of another must survive.
    for (const Case& c : cases)
        EXPECT_EQ(WithAddedAssociation(c.before, {"text/html"}, id, c.add).toStdString(), c.after)
            << c.name;
    // Each type of a list, in order, into the one group.
    EXPECT_EQ(WithAddedAssociation("", {"text/html", "application/xhtml+xml"}, id, true),
              "[Added Associations]\ntext/html=tv.desktop;\napplication/xhtml+xml=tv.desktop;\n");
}

// Each test gets its own data and config folders, system data folder, home and an empty
// PATH, and puts the user's back afterwards.
class DesktopIntegrationTest : public ::testing::Test {
protected:
    // The variables are saved before the first one is changed; the other way round, TearDown would
    // put back the temporary paths.
    void SetUp() override {
        // A folder that could not be made has no usable path to put into a variable, so the test
        // stops before changing the environment.
        for (const QTemporaryDir* dir : {&dataHome, &home, &configHome, &systemData, &bin})
            ASSERT_TRUE(dir->isValid());
        // Saved in the order of kVariables, which TearDown and Tool both rely on. An unset
        // variable gives a null array, a variable set to nothing an empty one that is not null.
        for (const char* name : kVariables) saved << qgetenv(name);
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", systemData.path().toLocal8Bit());
        // The folder starts empty, so helper programs of the machine are not found through PATH
        // unless a test puts one there or changes PATH itself.
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void TearDown() override {
        // Counts by `saved`, not by kVariables: googletest runs TearDown even when SetUp stopped
        // at its first check, and then nothing was saved and nothing has to be restored.
        for (int i = 0; i < saved.size(); ++i) Restore(kVariables[i], saved[i]);
    }
    // A null value means the variable was not set. Writing it back as an empty string would leave
    // it set, which programs may treat differently.
    static void Restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // The file name is spelled out here rather than taken from EditVerbEntryPath, so that function
    // can itself be checked against it.
    QString EntryIn(const QString& dataFolder) const {
        return dataFolder + "/applications/tagvane-edit-with.desktop";
    }
    // A file that is missing or cannot be opened gives the same empty result as an empty one;
    // tests that need the difference ask for the file's existence as well.
    static QByteArray ReadAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Makes the missing parent folders and replaces what the file held. A failed ASSERT leaves
    // only this helper: the test is marked as failed but runs on. The bytes are sure to be on disk
    // for other readers once `f` is destroyed at the end.
    static void Put(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A program of the user's PATH, found before the test emptied it; empty when missing.
    QString Tool(const char* name) const {
        // PATH is the last name in kVariables, so its old value is the last one saved. The current
        // PATH would not do, as it holds only the test's own folder.
        const QByteArray path = saved[std::size(kVariables) - 1];
        return QStandardPaths::findExecutable(name, QString::fromLocal8Bit(path).split(':'));
    }
    // The user's browser, installed and made the default for HTML.
    void InstallBrowser() {
        // The browser's entry lies in the system folder and the user's choice of it in the config
        // folder, so a test can tell what the program changes for the user from what was
        // installed.
        Put(systemData.path() + "/applications/browser.desktop",
            "[Desktop Entry]\nType=Application\nName=Browser\nExec=/bin/true %U\n"
            "MimeType=text/html;application/xhtml+xml;\n");
        // There is no Added Associations group yet; adding an association has to create it below
        // this one.
        Put(configHome.path() + "/mimeapps.list",
            "[Default Applications]\ntext/html=browser.desktop\n");
    }

    // The order is a rule: saved[i] belongs to kVariables[i], and PATH must stay last for Tool. A
    // new variable goes before it.
    static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "HOME", "XDG_CONFIG_HOME",
                                                 "XDG_DATA_DIRS", "PATH"};
    // These folders are members, so they last until after TearDown and are then deleted with what
    // the test wrote into them.
    QTemporaryDir dataHome;
    QTemporaryDir home;
    QTemporaryDir configHome;
    QTemporaryDir systemData;
    QTemporaryDir bin;
    // Old values, one for each name in kVariables once SetUp has got past its first check.
    QList<QByteArray> saved;
};

// Only the heading has a fixed place, the first line; the other keys are looked for anywhere, so
// their order may change freely.
TEST_F(DesktopIntegrationTest, StartWritesAnEntryForHtmlFilesRunningThisProgram) {
    ASSERT_TRUE(RegisterEditVerb());
    const QString path = EntryIn(dataHome.path());
    EXPECT_EQ(EditVerbEntryPath(), path);
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "[Desktop Entry]");
    for (const char* line : {"Type=Application", "Name=Edit with Tagvane",
                             "MimeType=text/html;application/xhtml+xml;", "NoDisplay=true"})
        EXPECT_TRUE(lines.contains(line)) << line;

    QString exec;
    for (const QByteArray& line : lines)
        if (line.startsWith("Exec=")) exec = QString::fromUtf8(line.mid(5));
    // The program is the running one, here the test binary, whose path differs from build to
    // build. Parsing the value avoids repeating the quoting rules for that path.
    EXPECT_EQ(ParseExec(exec),
              (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("%F")}));
}

// The old entry is over 4000 bytes, longer than a new one, so writing over its start without
// cutting the rest would leave a tail and fail the comparison.
TEST_F(DesktopIntegrationTest, EveryStartReplacesTheEntryWholeLeavingNothingBeside) {
    const QString path = EntryIn(dataHome.path());
    ASSERT_TRUE(QDir().mkpath(dataHome.path() + "/applications"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(4000, 'x') + "\nExec=\"/old/place/tagvane\" %f\n");
    // Closed first, so the old bytes are in the file and not still in a buffer that could be
    // written over the new entry later.
    stale.close();

    ASSERT_TRUE(RegisterEditVerb());
    EXPECT_EQ(ReadAll(path), EditVerbEntry(QCoreApplication::applicationFilePath()));
    ASSERT_TRUE(RegisterEditVerb());
    // Hidden files are listed too, so a temporary file left by a replacement would show even if
    // its name began with a dot. The two starts must leave exactly one file.
    EXPECT_EQ(QDir(dataHome.path() + "/applications").entryList(QDir::Files | QDir::Hidden),
              QStringList{"tagvane-edit-with.desktop"});
}

// A relative path counts as unset, as an empty one does; following it would make the entry's place
// depend on the folder the program was started from.
TEST_F(DesktopIntegrationTest, UnsetEmptyOrRelativeDataHomeMeansTheHomeDefault) {
    const QString fallback = EntryIn(home.path() + "/.local/share");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(EditVerbEntryPath(), fallback);
    qputenv("XDG_DATA_HOME", "");
    EXPECT_EQ(EditVerbEntryPath(), fallback);
    qputenv("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(EditVerbEntryPath(), fallback);

    // The last value tried was the relative one, so the variable is taken away again before
    // something is really written.
    qunsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(RegisterEditVerb());  // makes the missing folders
    EXPECT_TRUE(QFile::exists(fallback));
}

TEST_F(DesktopIntegrationTest, AnUnwritablePlaceFailsQuietly) {
    // The applications folder is taken by a plain file.
    QFile blocker(dataHome.path() + "/applications");
    // A file where the folder should be stops root as well, whom missing write permission would
    // not stop.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(RegisterEditVerb());
}

TEST_F(DesktopIntegrationTest, TheEntryIsOfferedBesideTheDefaultWhichStaysTheDefault) {
    InstallBrowser();
    // A cache of the user's folder from before the entry, as a desktop may have made.
    Put(dataHome.path() + "/applications/mimeinfo.cache", "[MIME Cache]\n");
    // The list is read right after this call, so the association must be in the file by the time
    // it returns.
    ASSERT_TRUE(RegisterEditVerb());
    const QByteArray list = ReadAll(configHome.path() + "/mimeapps.list");
    EXPECT_TRUE(list.startsWith("[Default Applications]\ntext/html=browser.desktop\n"))
        << list.constData();
    // The line break in front makes sure that the group heading starts a line of its own.
    EXPECT_TRUE(list.contains("\n[Added Associations]\ntext/html=tagvane-edit-with.desktop;\n"))
        << list.constData();

    // As the file managers see it.
    const QString gio = Tool("gio");
    // Skipping comes after the checks of the file itself, so those still count on a machine
    // without gio.
    if (gio.isEmpty()) GTEST_SKIP() << "gio is not installed";
    QProcess process;
    // The child process inherits the changed environment, so gio answers from the temporary
    // folders and not from the user's real settings.
    process.start(gio, {"mime", "text/html"});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 2);
    // Only the end of the line is compared, as the words before the colon may be translated. The
    // registered programs follow on lines indented by a tab.
    EXPECT_TRUE(lines[0].endsWith(": browser.desktop")) << lines[0].constData();
    EXPECT_TRUE(lines.contains("\ttagvane-edit-with.desktop"));
}

TEST_F(DesktopIntegrationTest, TheMimeCacheIsWrittenAfreshOnlyWhenSomethingChanged) {
    const QString log = bin.path() + "/runs";
    Put(bin.path() + "/update-desktop-database",
        "#!/bin/sh\necho \"$@\" >>'" + log.toUtf8() + "'\n");
    // Put makes an ordinary file; without the execute permission it would not be found or run as a
    // program.
    ASSERT_TRUE(QFile::setPermissions(bin.path() + "/update-desktop-database",
                                      QFile::ReadOwner | QFile::ExeOwner));
    // What one run should log: the quiet flag and the folder of the entry, not the entry itself.
    const QByteArray run = "-q " + QFileInfo(EntryIn(dataHome.path())).path().toUtf8() + "\n";

    // The log is read straight after each call, so RegisterEditVerb must not return before the
    // tool has ended. The first start finds neither entry nor association and gives one run; the
    // second finds both as they should be and gives none.
    ASSERT_TRUE(RegisterEditVerb());
    EXPECT_EQ(ReadAll(log), run);
    ASSERT_TRUE(RegisterEditVerb());
    EXPECT_EQ(ReadAll(log), run) << "nothing changed, yet the cache was written again";
    // Another program's entry, or an association the user took away by hand.
    Put(configHome.path() + "/mimeapps.list", "");
    // The entry is still right, but the association is gone from the emptied list. That alone is
    // enough for a second run.
    ASSERT_TRUE(RegisterEditVerb());
    EXPECT_EQ(ReadAll(log), run + run);
    // Now the list is right and the entry names another program, which gives the third run.
    Put(EntryIn(dataHome.path()), EditVerbEntry("/elsewhere/tagvane"));
    ASSERT_TRUE(RegisterEditVerb());
    EXPECT_EQ(ReadAll(log), run + run + run);
}

// The same step with the machine's own tool, which shows that the entry is one it accepts.
TEST_F(DesktopIntegrationTest, TheRealToolPutsTheEntryInTheCache) {
    const QString tool = Tool("update-desktop-database");
    if (tool.isEmpty()) GTEST_SKIP() << "update-desktop-database is not installed";
    // PATH now holds just the folder of the real tool; TearDown puts the user's value back.
    qputenv("PATH", QFileInfo(tool).path().toLocal8Bit());
    ASSERT_TRUE(RegisterEditVerb());
    const QByteArray cache = ReadAll(dataHome.path() + "/applications/mimeinfo.cache");
    EXPECT_TRUE(cache.contains("text/html=tagvane-edit-with.desktop;")) << cache.constData();
}

// An installed tagvane.desktop already offers the program, so a start adds nothing of its own and
// only clears away an entry whose program no longer exists.
TEST_F(DesktopIntegrationTest, AnInstalledProgramWritesNothingAndDropsAnEntryOfAGoneProgram) {
    Put(systemData.path() + "/applications/tagvane.desktop", "[Desktop Entry]\n");
    InstallBrowser();
    EXPECT_EQ(InstalledEntryPath(), systemData.path() + "/applications/tagvane.desktop");
    const QByteArray list = ReadAll(configHome.path() + "/mimeapps.list");
    // The result tells whether the entry was put in place, so it is false here although nothing
    // went wrong.
    EXPECT_FALSE(RegisterEditVerb());
    EXPECT_FALSE(QFileInfo::exists(EntryIn(dataHome.path())));
    // Not even the empty folder may be left behind.
    EXPECT_FALSE(QFileInfo::exists(dataHome.path() + "/applications"));
    EXPECT_EQ(ReadAll(configHome.path() + "/mimeapps.list"), list);

    struct Case {
        const char* name;
        QString program;
        bool kept;
    };
    // The first path lies in the temporary home, where nothing was built, so that program is
    // missing. The second is the test binary, which surely exists while the test runs.
    const Case cases[] = {
        {"Gone", home.path() + "/build/tagvane", false},
        {"StillThere", QCoreApplication::applicationFilePath(), true},
    };
    const QByteArray associated =
        list + "\n[Added Associations]\ntext/html=other.desktop;tagvane-edit-with.desktop;\n";
    // Both files are written anew in each round, because the round before may have removed the
    // entry and changed the list.
    for (const Case& c : cases) {
        Put(EntryIn(dataHome.path()), EditVerbEntry(c.program));
        Put(configHome.path() + "/mimeapps.list", associated);
        EXPECT_FALSE(RegisterEditVerb()) << c.name;
        EXPECT_EQ(QFileInfo::exists(EntryIn(dataHome.path())), c.kept) << c.name;
        // When the entry goes, its id goes from the list as well, leaving
        // "text/html=other.desktop;". A kept entry keeps its association, so the list must be
        // unchanged.
        EXPECT_EQ(ReadAll(configHome.path() + "/mimeapps.list"),
                  c.kept ? associated : list + "\n[Added Associations]\ntext/html=other.desktop;\n")
            << c.name;
    }
}

using testing_host::ForeignHome;
using testing_host::Planter;

using testing_host::WarningsSeen;

// A file of the desktop's that the entry's start could reach.
struct PlantedFile {
    const char* name;
    const char* below;  // the home
    bool entry;         // the entry's own name, rather than a file beside it
};

// googletest finds this by the type of its argument and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PlantedFile& file, std::ostream* os) { *os << file.name; }

// Each planter is combined with each planted file. The environment comes from the base fixture,
// and the test then moves part of it into the planted home.
class DesktopEntryForeignHomeTest
    : public DesktopIntegrationTest,
      public testing::WithParamInterface<std::tuple<Planter, PlantedFile>> {};

// Root run with another user's home: the entry, and the lists of the desktop's beside it,
// are theirs to point anywhere.
TEST_P(DesktopEntryForeignHomeTest, NothingIsWrittenThroughAPlantedLinkAndTheStartSaysSo) {
    const auto [planter, file] = GetParam();
    if (NeedsRoot(planter) && geteuid() != 0)
        GTEST_SKIP() << "giving a home to another user needs root";
    ForeignHome planted(home.path().toStdString(), planter);
    planted.Plant(file.below, planted.Secret());
    planted.Hand();
    // These replace the folders set by SetUp. "data" and "config" have to match the beginnings of
    // the paths in kPlantedFiles, or the program would never come near the planted links.
    qputenv("HOME", QByteArray::fromStdString(planted.Home()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(planted.Home() + "/data"));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(planted.Home() + "/config"));
    // Taken after the planting and before the start, so a difference later can only come from the
    // start.
    const auto before = planted.VictimState();

    // Only their link beside it, in a home of ours: the entry goes in.
    const bool written = !file.entry && planter == Planter::TheirLinks;
    WarningsSeen warnings;
    // Of the nine combinations two expect true: TheirLinks with either of the two mimeapps.list
    // files. In the other seven the entry must not be written.
    EXPECT_EQ(RegisterEditVerb(), written);
    EXPECT_EQ(planted.VictimState(), before);
    if (written) {
        EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join("\n").toStdString();
        return;
    }
    // Stops here unless there is exactly one warning, which also keeps the access to lines[0]
    // within range.
    ASSERT_EQ(warnings.lines.size(), 1) << warnings.lines.join("\n").toStdString();
    EXPECT_TRUE(warnings.lines[0].contains(QString::fromStdString(planted.Reason())))
        << warnings.lines[0].toStdString();
}

// Paths below the planted home; `entry` is true only for the file RegisterEditVerb itself has to
// replace.
const PlantedFile kPlantedFiles[] = {
    {"Entry", "data/applications/tagvane-edit-with.desktop", true},
    {"ConfigMimeApps", "config/mimeapps.list", false},
    {"DataMimeApps", "data/applications/mimeapps.list", false},
};

INSTANTIATE_TEST_SUITE_P(Planters, DesktopEntryForeignHomeTest,
                         testing::Combine(testing::Values(Planter::TheirHome, Planter::TheirLinks,
                                                          Planter::OpenHome),
                                          testing::ValuesIn(kPlantedFiles)),
                         [](const auto& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the two parts are joined with an underscore, as in
                             // "<planter>_Entry".
                             return std::string(NameOf(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
