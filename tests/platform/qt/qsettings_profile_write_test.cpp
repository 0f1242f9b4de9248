// Writing the settings file: refused where the name does not lead to a regular file,
// explained when it fails, and safe with several writers at once.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <latch>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/foreign_home.h"
#include "platform/qt/qsettings_profile.h"
#include "support/warnings_seen.h"

namespace {
// The name in the encoding that system calls take. A constData() pointer taken from the result
// directly is good only until the end of that full expression.
QByteArray Local(const QString& path) { return QFile::encodeName(path); }

// What a folder holds, each name with the type of the thing itself (links not followed).
std::map<QString, mode_t> Listing(const QString& folder) {
    std::map<QString, mode_t> listing;
    // System is needed for pipes, devices and links that lead nowhere, and Hidden for names with a
    // leading dot; without them a stray file could go unnoticed in the before and after
    // comparisons.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                     QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        struct stat st;
        if (lstat(Local(folder + "/" + name).constData(), &st) == 0)
            listing[name] = st.st_mode & S_IFMT;
    }
    return listing;
}

// A file that can't be opened gives the same empty result as an empty file.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held; a short write counts as failure.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives each test a new folder, with Tagvane.conf as the settings name. Nothing exists under that
// name until the test makes it.
class ProfileWriteTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    QString FilePath() const { return Path("Tagvane.conf"); }

    QTemporaryDir dir;
};

// One obstacle in the way of the settings file, and the message expected for it.
struct RefusedCase {
    const char* name;
    std::function<bool(const QString& dir)> make;  // false: could not be set up
    const char* file;                              // the settings name within the folder
    const char* reason;                            // %1 stands for the folder
};

// For each obstacle the folder is listed before the profile exists and again after a refused
// flush, so both a replaced entry and a leftover temporary or lock file would show. The written
// value must still be readable from the profile.
TEST_F(ProfileWriteTest, NothingButARegularFileIsReadOrReplacedAndTheRefusalSaysWhy) {
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory.
    auto link = [](const char* target, const QString& at) {
        return symlink(target, Local(at).constData()) == 0;
    };
    const RefusedCase cases[] = {
        {"a folder", [](const QString& d) { return QDir(d).mkdir("Tagvane.conf"); }, "Tagvane.conf",
         "%1/Tagvane.conf is a folder"},
        {"a pipe",
         [](const QString& d) { return mkfifo(Local(d + "/Tagvane.conf").constData(), 0644) == 0; },
         "Tagvane.conf", "%1/Tagvane.conf is a pipe"},
        {"links to a pipe",
         [&](const QString& d) {
             // Tagvane.conf leads to middle, and middle to pipe. The message has to name the end
             // of the chain, not the link in between.
             return mkfifo(Local(d + "/pipe").constData(), 0644) == 0 &&
                    link("pipe", d + "/middle") && link("middle", d + "/Tagvane.conf");
         },
         "Tagvane.conf", "%1/Tagvane.conf leads to %1/pipe, which is a pipe"},
        {"a link to a folder",
         [&](const QString& d) {
             return QDir(d).mkdir("folder") &&
                    link(Local(d + "/folder").constData(), d + "/Tagvane.conf");
         },
         "Tagvane.conf", "%1/Tagvane.conf leads to %1/folder, which is a folder"},
        {"a loop of links",
         [&](const QString& d) {
             // symlink() doesn't check its target, so the first link can be made before the second
             // exists.
             return link("other", d + "/Tagvane.conf") && link("Tagvane.conf", d + "/other");
         },
         "Tagvane.conf", "%1/Tagvane.conf is a loop of symbolic links"},
        {"a file in place of its folder",
         [](const QString& d) { return WriteAll(d + "/Marrowick", "x"); }, "Marrowick/Tagvane.conf",
         "%1/Marrowick is not a folder"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, since nearly all of them put something different under the same
        // name.
        QTemporaryDir caseDir;
        ASSERT_TRUE(caseDir.isValid());
        const QString folder = caseDir.path();
        ASSERT_TRUE(c.make(folder));
        const auto before = Listing(folder);

        QSettingsProfile profile(folder + "/" + c.file);  // a pipe would block here if read
        EXPECT_FALSE(profile.SectionExists(""));
        profile.WriteInt("Section", "Key", 7);
        profile.Flush();
        // arg() replaces every %1, so a message that names both the link and its target gets the
        // folder in both places.
        EXPECT_EQ(profile.FlushError(), QString::fromLatin1(c.reason).arg(folder).toStdString());
        EXPECT_EQ(Listing(folder), before);                 // nothing replaced, nothing added
        EXPECT_EQ(profile.GetInt("Section", "Key", 0), 7);  // still held for a later try
    }
}

// As for a pipe, the link must stay, the device must stay, and the message must name both.
TEST_F(ProfileWriteTest, ALinkToADeviceIsLeftAlone) {
    // A device of our own, with the numbers of /dev/null: the real one is never at risk.
    if (mknod(Local(Path("device")).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    ASSERT_EQ(symlink("device", Local(FilePath()).constData()), 0);
    const auto before = Listing(dir.path());

    QSettingsProfile profile(FilePath());
    profile.WriteString("Section", "Key", "text");
    profile.Flush();
    EXPECT_EQ(profile.FlushError(), QStringLiteral("%1 leads to %2, which is a device")
                                        .arg(FilePath(), Path("device"))
                                        .toStdString());
    EXPECT_EQ(Listing(dir.path()), before);
}

// A refusal isn't final: the profile holds the value, and the next Flush after the obstacle has
// gone writes it and empties the error.
TEST_F(ProfileWriteTest, RefusedWritesGoOutOnceTheWayIsClear) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("Tagvane.conf"));
    QSettingsProfile profile(FilePath());
    profile.WriteInt("Section", "Key", 7);
    profile.Flush();
    ASSERT_FALSE(profile.FlushError().empty());

    ASSERT_TRUE(QDir(dir.path()).rmdir("Tagvane.conf"));
    profile.Flush();
    EXPECT_EQ(profile.FlushError(), "");
    EXPECT_TRUE(ReadAll(FilePath()).contains("[Section]\nKey=7\n"))
        << ReadAll(FilePath()).constData();
}

// Covers a link to a file with content and a link whose target doesn't exist yet. In both cases
// the bytes must land in the target.
TEST_F(ProfileWriteTest, ALinkToARegularFileIsWrittenThroughAndStaysALink) {
    ASSERT_TRUE(WriteAll(Path("real.conf"), "[Old]\nKeep=1\n"));
    ASSERT_EQ(symlink("real.conf", Local(FilePath()).constData()), 0);
    // A link to a file not there yet: the write makes the file, not a file in its place.
    ASSERT_EQ(symlink("made.conf", Local(Path("dangling.conf")).constData()), 0);

    for (const char* name : {"Tagvane.conf", "dangling.conf"}) {
        SCOPED_TRACE(name);
        QSettingsProfile profile(Path(name));
        profile.WriteInt("New", "Key", 2);
        profile.Flush();
        EXPECT_EQ(profile.FlushError(), "");
        // Renaming a finished new file over the link's own name would have left a regular file
        // here.
        EXPECT_TRUE(QFileInfo(Path(name)).isSymLink());
    }
    EXPECT_EQ(QFile::symLinkTarget(FilePath()), Path("real.conf"));
    const QByteArray real = ReadAll(Path("real.conf"));
    // The entry that was there before must survive beside the new one, so the write merges with
    // the file's content.
    EXPECT_TRUE(real.contains("[Old]\nKeep=1\n")) << real.constData();
    EXPECT_TRUE(real.contains("[New]\nKey=2\n")) << real.constData();
    EXPECT_TRUE(ReadAll(Path("made.conf")).contains("[New]\nKey=2\n"));
}

// Runs `body` as the nobody user in a forked child, which root needs for permissions to
// count; returns what it printed, or nothing when the child could not drop root.
std::optional<std::string> AsNobody(const std::function<std::string()>& body) {
    // Permissions already count for an ordinary user, so the body runs in this process without a
    // fork.
    if (geteuid() != 0) return body();
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(60);  // a child that hangs dies rather than holding the test up
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Any failure ends in a nonzero status, which the parent turns into an empty
        // result.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
        const std::string out = body();
        const bool sent = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        // _exit skips the exit handlers and static destructors that the child inherited, so it
        // neither repeats the parent's buffered output nor cleans up on its behalf.
        _exit(sent ? 0 : 1);
    }
    // While the parent kept its own write end open, read() would never report the end of the data.
    close(fds[1]);
    std::string out;
    char buffer[1024];
    // Reads to the end before waiting: a child with more output than the pipe holds would
    // otherwise block in write() while the parent blocks in waitpid(). An interrupted read is
    // tried again.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by the alarm hasn't exited normally, so it counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

// The file itself may be written by anyone; only the folder's mode stands in the way, and the
// error has to name the folder.
TEST_F(ProfileWriteTest, AReadOnlyFolderIsNamed) {
    // Even a writable file there cannot be replaced by a new one.
    const QString folder = Path("read-only");
    ASSERT_TRUE(QDir(dir.path()).mkdir("read-only"));
    ASSERT_TRUE(WriteAll(folder + "/Tagvane.conf", "[Old]\nKeep=1\n"));
    // QTemporaryDir makes its folder for the owner alone; the nobody user must be able to pass
    // through it to reach the one inside.
    ASSERT_EQ(chmod(Local(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(Local(folder + "/Tagvane.conf").constData(), 0666), 0);
    // Comes after the file has been made, since the mode stops new entries for anyone but root.
    ASSERT_EQ(chmod(Local(folder).constData(), 0555), 0);
    // The folder is the writer's own, or it would be refused as another user's.
    if (geteuid() == 0) {
        // The same user and group that AsNobody switches to.
        ASSERT_EQ(chown(Local(folder).constData(), 65534, 65534), 0);
    }

    // The profile lives and dies inside the call, possibly in a child process, so only the text of
    // its error comes back.
    const std::optional<std::string> error = AsNobody([&] {
        QSettingsProfile profile(folder + "/Tagvane.conf");
        profile.WriteInt("Section", "Key", 7);
        profile.Flush();
        return profile.FlushError();
    });
    // Done before the skip and the checks, so that the temporary folder can be removed whichever
    // way the test ends.
    chmod(Local(folder).constData(), 0755);
    if (!error) GTEST_SKIP() << "cannot run as the nobody user here";
    EXPECT_EQ(*error, QStringLiteral("the folder %1 is not writable").arg(folder).toStdString());
    EXPECT_EQ(ReadAll(folder + "/Tagvane.conf"), "[Old]\nKeep=1\n");
}

// Sets or clears the immutable flag; false when the file system or the user cannot.
bool SetImmutable(const QString& path, bool on) {
    // Reading is enough for these ioctls, and a file already marked immutable couldn't be opened
    // for writing to clear the flag.
    const int fd = open(Local(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes the one bit and keeps the other flags of the file as they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

TEST_F(ProfileWriteTest, AnImmutableFileIsNamed) {
    ASSERT_TRUE(WriteAll(FilePath(), "[Old]\nKeep=1\n"));
    if (!SetImmutable(FilePath(), true))
        GTEST_SKIP() << "cannot mark a file immutable here: " << std::strerror(errno);
    // Declared outside the block because the profile is gone by the time the message is compared.
    std::string error;
    {
        QSettingsProfile profile(FilePath());
        profile.WriteInt("Section", "Key", 7);
        profile.Flush();
        // Taken while the flag is still set, as the second flush below replaces it.
        error = profile.FlushError();
        // Cleared before any check, because an immutable file can't be deleted with the temporary
        // folder.
        SetImmutable(FilePath(), false);
        profile.Flush();  // so that the profile goes without a second try later
    }
    EXPECT_EQ(error, QStringLiteral("%1 cannot be changed (it is marked immutable)")
                         .arg(FilePath())
                         .toStdString());
}

// Each thread has its own profile on the same file, so they meet only through the file and its
// lock. Own keys show that writers don't drop each other's entries; the shared log shows that a
// read and write inside one Update count as a single step.
TEST_F(ProfileWriteTest, WritersAtOnceKeepEachOthersKeysAndMergeWithoutLoss) {
    constexpr int kWriters = 4;
    constexpr int kRounds = 5;
    // Sized before the threads start, and each writes only its own element, so no mutex is needed.
    std::vector<std::string> errors(kWriters);
    std::vector<std::thread> writers;
    std::latch ready(kWriters);  // all start together, so that they meet
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w, &errors, &ready] {
            QSettingsProfile profile(FilePath());
            ready.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                profile.Update([&](Profile& current) {
                    // A read-merge-write: another writer between the read and the write
                    // would lose this token or that one.
                    std::string log = current.GetString("Shared", "Log", "");
                    std::this_thread::yield();  // a chance for the others to come between
                    log += "w" + std::to_string(w) + "r" + std::to_string(round) + ";";
                    current.WriteString("Shared", "Log", log);
                    current.WriteInt("Writer" + std::to_string(w), "Round", round);
                });
                // Keeps a writer's first failure; a later round that succeeds must not hide it.
                if (errors[w].empty()) errors[w] = profile.FlushError();
            }
        });
    }
    for (std::thread& t : writers) t.join();

    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(errors[w], "") << "writer " << w;
    QSettingsProfile read(FilePath());
    const std::string log = read.GetString("Shared", "Log", "");
    for (int w = 0; w < kWriters; ++w) {
        // The last round is number 4, so an older value here means that a later write was lost.
        EXPECT_EQ(read.GetInt("Writer" + std::to_string(w), "Round", -1), kRounds - 1) << w;
        for (int round = 0; round < kRounds; ++round) {
            const std::string token = "w" + std::to_string(w) + "r" + std::to_string(round) + ";";
            EXPECT_NE(log.find(token), std::string::npos) << token << " lost from " << log;
        }
    }
    // A token such as "w0r0;" has 5 characters, so the log has 4 * 5 * 5 = 100. With every token
    // found above, the exact length rules out duplicates. This holds only while writer and round
    // numbers have a single digit.
    EXPECT_EQ(log.size(), std::size_t{kWriters * kRounds * 5});
    // The lock file must be gone once the last writer is done.
    EXPECT_FALSE(QFileInfo::exists(FilePath() + QSettingsProfile::kLockSuffix));
}
using testing_host::WarningsSeen;

using testing_host::ForeignHome;
using testing_host::Planter;

// Runs the same test for each Planter and puts XDG_CONFIG_HOME back afterwards, as the environment
// is shared by the whole process.
class ProfileForeignHomeTest : public testing::TestWithParam<Planter> {
protected:
    void TearDown() override {
        // qgetenv gives a null array for a variable that isn't set and an empty one for a variable
        // set to nothing, so the two are restored differently.
        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    }
    // Read when the fixture is constructed, before the test body can change the variable.
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
};

// Root run with another user's home: the settings file is theirs to point anywhere.
TEST_P(ProfileForeignHomeTest, TheSettingsAreNotWrittenThroughAPlantedLinkAndTheStartSaysSo) {
    if (NeedsRoot(GetParam()) && geteuid() != 0)
        GTEST_SKIP() << "giving a home to another user needs root";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ForeignHome home(root.path().toStdString(), GetParam());
    home.Plant("config/Marrowick/Tagvane.conf", home.Secret());
    home.Hand();
    // Must be set before the profile is made, since a profile without a file name takes its path
    // from this folder.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.Home() + "/config"));
    const auto before = home.VictimState();

    // In place before the profile, so that a warning from its constructor is counted too.
    WarningsSeen warnings;
    QSettingsProfile profile;
    profile.WriteInt("Section", "Key", 7);
    profile.Flush();
    // A second flush meets the same refusal; the count of one below shows that the warning isn't
    // repeated.
    profile.Flush();
    EXPECT_EQ(profile.FlushError(), home.Reason());
    EXPECT_EQ(home.VictimState(), before);
    ASSERT_EQ(warnings.lines.size(), 1) << warnings.lines.join("\n").toStdString();
    EXPECT_TRUE(warnings.lines[0].contains(QString::fromStdString(home.Reason())))
        << warnings.lines[0].toStdString();
}

// The last argument names each instance after its planter, so a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Planters, ProfileForeignHomeTest,
                         testing::Values(Planter::TheirHome, Planter::TheirLinks,
                                         Planter::OpenHome),
                         [](const auto& info) { return std::string(NameOf(info.param)); });
}  // namespace
