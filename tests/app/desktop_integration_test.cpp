#include "app/desktop_integration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "support/foreign_home.h"
#include "support/warnings_seen.h"

namespace {

// Reads an Exec value back the way a desktop reads it: first the string escapes, then the
// quoted arguments. Written from the desktop-entry rules, independently of the writer.
QStringList ParseExec(const QString& value) {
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
    QStringList args;
    QString arg;
    bool quoted = false;
    bool inArg = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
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
    if (inArg) args << arg;
    // Field codes: "%%" is a percent sign.
    for (QString& a : args)
        if (a != "%f") a.replace("%%", "%");
    return args;
}

TEST(DesktopIntegration, ExecLineQuotesThePathAsDesktopEntriesRequire) {
    struct Case {
        const char* program;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/tagvane", R"("/usr/bin/tagvane" %f)"},
        {"/opt/my apps/tag vane", R"("/opt/my apps/tag vane" %f)"},
        {R"(/opt/say "hi"/tv)", R"("/opt/say \\"hi\\"/tv" %f)"},
        {"/opt/it's/tv", R"("/opt/it's/tv" %f)"},
        {"/opt/$HOME/tv", R"("/opt/\\$HOME/tv" %f)"},
        {"/opt/`id`/tv", R"("/opt/\\`id\\`/tv" %f)"},
        {R"(/opt/back\slash/tv)", R"("/opt/back\\\\slash/tv" %f)"},
        {"/opt/100%/tv%f", R"("/opt/100%%/tv%%f" %f)"},
        {"/opt/tab\there/tv", R"("/opt/tab\there/tv" %f)"},
        {"/opt/new\nline/tv", R"("/opt/new\nline/tv" %f)"},
        {"/opt/caf\xc3\xa9;#/tv", "\"/opt/caf\xc3\xa9;#/tv\" %f"},
    };
    for (const Case& c : cases) {
        const QString program = QString::fromUtf8(c.program);
        EXPECT_EQ(EditVerbExecLine(program), QString::fromUtf8(c.exec)) << c.program;
        EXPECT_EQ(ParseExec(EditVerbExecLine(program)), (QStringList{program, "%f"})) << c.program;
    }
}

// Each test gets its own data folder and home, and puts the user's back afterwards.
class DesktopIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        ASSERT_TRUE(home.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        savedHome = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        qputenv("HOME", home.path().toLocal8Bit());
    }
    void TearDown() override {
        Restore("XDG_DATA_HOME", savedDataHome);
        Restore("HOME", savedHome);
    }
    static void Restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QString EntryIn(const QString& dataFolder) const {
        return dataFolder + "/applications/tagvane-edit-with.desktop";
    }
    static QByteArray ReadAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dataHome;
    QTemporaryDir home;
    QByteArray savedDataHome;
    QByteArray savedHome;
};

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
    EXPECT_EQ(ParseExec(exec),
              (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("%f")}));
}

TEST_F(DesktopIntegrationTest, EveryStartReplacesTheEntryWholeLeavingNothingBeside) {
    const QString path = EntryIn(dataHome.path());
    ASSERT_TRUE(QDir().mkpath(dataHome.path() + "/applications"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(4000, 'x') + "\nExec=\"/old/place/tagvane\" %f\n");
    stale.close();

    ASSERT_TRUE(RegisterEditVerb());
    EXPECT_EQ(ReadAll(path), EditVerbEntry(QCoreApplication::applicationFilePath()));
    ASSERT_TRUE(RegisterEditVerb());
    EXPECT_EQ(QDir(dataHome.path() + "/applications").entryList(QDir::Files | QDir::Hidden),
              QStringList{"tagvane-edit-with.desktop"});
}

TEST_F(DesktopIntegrationTest, UnsetEmptyOrRelativeDataHomeMeansTheHomeDefault) {
    const QString fallback = EntryIn(home.path() + "/.local/share");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(EditVerbEntryPath(), fallback);
    qputenv("XDG_DATA_HOME", "");
    EXPECT_EQ(EditVerbEntryPath(), fallback);
    qputenv("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(EditVerbEntryPath(), fallback);

    qunsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(RegisterEditVerb());  // makes the missing folders
    EXPECT_TRUE(QFile::exists(fallback));
}

TEST_F(DesktopIntegrationTest, AnUnwritablePlaceFailsQuietly) {
    // The applications folder is taken by a plain file.
    QFile blocker(dataHome.path() + "/applications");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(RegisterEditVerb());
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

void PrintTo(const PlantedFile& file, std::ostream* os) { *os << file.name; }

class DesktopEntryForeignHomeTest
    : public DesktopIntegrationTest,
      public testing::WithParamInterface<std::tuple<Planter, PlantedFile>> {
protected:
    void TearDown() override {
        Restore("XDG_CONFIG_HOME", savedConfigHome);
        DesktopIntegrationTest::TearDown();
    }
    QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
};

// Root run with another user's home: the entry, and the lists of the desktop's beside it,
// are theirs to point anywhere.
TEST_P(DesktopEntryForeignHomeTest, NothingIsWrittenThroughAPlantedLinkAndTheStartSaysSo) {
    const auto [planter, file] = GetParam();
    if (NeedsRoot(planter) && geteuid() != 0)
        GTEST_SKIP() << "giving a home to another user needs root";
    ForeignHome planted(home.path().toStdString(), planter);
    planted.Plant(file.below, planted.Secret());
    planted.Hand();
    qputenv("HOME", QByteArray::fromStdString(planted.Home()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(planted.Home() + "/data"));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(planted.Home() + "/config"));
    const auto before = planted.VictimState();

    // Only their link beside it, in a home of ours: the entry goes in.
    const bool written = !file.entry && planter == Planter::TheirLinks;
    WarningsSeen warnings;
    EXPECT_EQ(RegisterEditVerb(), written);
    EXPECT_EQ(planted.VictimState(), before);
    if (written) {
        EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join("\n").toStdString();
        return;
    }
    ASSERT_EQ(warnings.lines.size(), 1) << warnings.lines.join("\n").toStdString();
    EXPECT_TRUE(warnings.lines[0].contains(QString::fromStdString(planted.Reason())))
        << warnings.lines[0].toStdString();
}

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
                             return std::string(NameOf(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
