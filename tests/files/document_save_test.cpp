#include "files/document_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "support/child_process.h"
#include "files/interrupted_rewrite.h"
#include "files/rewrite_record.h"
#include "support/injected_faults.h"
#include "support/temp_dir_fixture.h"

namespace fs = std::filesystem;

namespace {

using testing_host::Call;
using testing_host::ChildResult;
using testing_host::ChildUser;
using testing_host::Fault;
using testing_host::FaultKind;
using testing_host::kNobodyUid;
using testing_host::kNogroupGid;
using testing_host::RunInChild;

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A text of a few write blocks, each line numbered, so that a mix of old and new shows.
std::string LargeText(char mark, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i)
        text += std::string(1, mark) + std::to_string(i) + " <p>line</p>\r\n";
    return text;
}

class DocumentSaveTest : public testing_host::TempDirTest {
protected:
    // Whole-file reads in one call: these tests read megabytes many times over.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::string bytes(std::size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');
        in.seekg(0);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        return bytes;
    }

    void SetUp() override {
        TempDirTest::SetUp();
        // Nothing a test does may reach the user's real cache or state.
        for (auto& [name, old] : oldEnvironment) {
            if (const char* value = std::getenv(name)) old = value;
        }
        ::setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
        ::setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        options.backupFolder = Path("backup");
    }
    void TearDown() override {
        for (const auto& [name, old] : oldEnvironment) {
            if (old)
                ::setenv(name, old->c_str(), 1);
            else
                ::unsetenv(name);
        }
        testing_host::PlanFaults({});
        TempDirTest::TearDown();
    }

    // Where the records of rewrites go under the test's XDG_STATE_HOME.
    std::string StateFolder() const { return Path("state") + "/tagvane/rewrites"; }

    // No record of a rewrite left.
    bool NoRecordLeft() const { return !fs::exists(StateFolder()) || fs::is_empty(StateFolder()); }

    SaveStatus Save(const std::string& path, std::string_view bytes) {
        error.clear();
        return SaveDocumentBytes(path, bytes, error, options);
    }

    // No backup copy left once a save is over.
    bool BackupFolderEmpty() const {
        return !fs::exists(options.backupFolder) || fs::is_empty(options.backupFolder);
    }

    static bool IsRoot() { return ::geteuid() == 0; }

    SaveOptions options;
    std::string error;
    std::pair<const char*, std::optional<std::string>> oldEnvironment[2] = {
        {"XDG_CACHE_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}};
};

// --- what a replaced file keeps

struct KeptFile {
    const char* name;
    mode_t mode;
    bool otherOwner;  // owned by nobody:nogroup (needs root)
    bool otherGroup;  // our own user, group nogroup (needs root to set up)
};

void PrintTo(const KeptFile& file, std::ostream* os) { *os << file.name; }

class DocumentSaveKeepsTest : public DocumentSaveTest,
                              public testing::WithParamInterface<KeptFile> {};

TEST_P(DocumentSaveKeepsTest, OwnerGroupAndFullMode) {
    const KeptFile& kept = GetParam();
    if ((kept.otherOwner || kept.otherGroup) && !IsRoot())
        GTEST_SKIP() << "giving a file to another user needs root";
    const std::string path = Path("page.html");
    Write(path, "old");
    uid_t uid = kept.otherOwner ? kNobodyUid : ::geteuid();
    gid_t gid = kept.otherOwner || kept.otherGroup ? kNogroupGid : ::getegid();
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), kept.mode), 0);
    const ino_t oldInode = StatOf(path).st_ino;

    ASSERT_EQ(Save(path, "new"), SaveStatus::Saved) << error;
    EXPECT_EQ(Read(path), "new");
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(st.st_mode & 07777, kept.mode);
    // Replaced by a rename, so what was kept was carried over to a new file.
    EXPECT_NE(st.st_ino, oldInode);
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"page.html"});
}

INSTANTIATE_TEST_SUITE_P(, DocumentSaveKeepsTest,
                         testing::Values(KeptFile{"Plain0640", 0640, false, false},
                                         KeptFile{"Setgid2750", 02750, false, false},
                                         KeptFile{"Setgid2750OtherGroup", 02750, false, true},
                                         KeptFile{"SetuidSticky5755", 05755, false, false},
                                         KeptFile{"OtherOwner0640", 0640, true, false},
                                         KeptFile{"OtherOwnerSetgid2770", 02770, true, false}),
                         [](const testing::TestParamInfo<KeptFile>& info) {
                             return std::string(info.param.name);
                         });

// An ACL "user::rw-, user:nobody:r--, group::r--, mask::r--, other::---" in the kernel's
// xattr form.
std::string AclValue() {
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const Entry entries[] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 4, kNobodyUid}, {0x04, 4, 0xFFFFFFFF},
        {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF},
    };
    std::string value(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(value.data(), &version, 4);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return value;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char buffer[1024];
    ssize_t n = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return std::string(buffer, std::size_t(n));
}

TEST_F(DocumentSaveTest, ExtendedAttributesAndAclsAreKept) {
    const std::string path = Path("page.html");
    Write(path, "old");
    ::chmod(path.c_str(), 0640);
    if (::setxattr(path.c_str(), "user.tagvane.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system takes no user attributes: " << std::strerror(errno);
    const std::string acl = AclValue();
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system takes no ACLs: " << std::strerror(errno);
    const ino_t oldInode = StatOf(path).st_ino;

    ASSERT_EQ(Save(path, "new"), SaveStatus::Saved) << error;
    EXPECT_EQ(Read(path), "new");
    EXPECT_NE(StatOf(path).st_ino, oldInode);
    EXPECT_EQ(Attribute(path, "user.tagvane.note"), "kept");
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
}

TEST_F(DocumentSaveTest, AFolderDefaultAclIsNotAddedToAFileWithout) {
    const std::string path = Path("page.html");
    Write(path, "old");
    ::chmod(path.c_str(), 0600);
    // Set after the file was made: a new file in the folder would inherit it.
    const std::string acl = AclValue();
    if (::setxattr(dir.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system takes no ACLs: " << std::strerror(errno);

    ASSERT_EQ(Save(path, "new"), SaveStatus::Saved) << error;
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), std::nullopt);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0600u);
}

// --- rewriting in place

TEST_F(DocumentSaveTest, AHardLinkStaysOneFile) {
    Write(Path("a.html"), "old text, longer than the new");
    ASSERT_EQ(::link(Path("a.html").c_str(), Path("b.html").c_str()), 0);
    const ino_t inode = StatOf(Path("a.html")).st_ino;

    ASSERT_EQ(Save(Path("a.html"), "new"), SaveStatus::Saved) << error;
    EXPECT_EQ(Read(Path("a.html")), "new");
    EXPECT_EQ(Read(Path("b.html")), "new");
    EXPECT_EQ(StatOf(Path("a.html")).st_ino, inode);
    EXPECT_EQ(StatOf(Path("a.html")).st_nlink, 2u);
    EXPECT_TRUE(BackupFolderEmpty());
    EXPECT_EQ(StatOf(options.backupFolder).st_mode & 07777, 0700u);
}

// A text of many megabytes goes to the disk in stretches as it is written: every way of
// saving still writes each byte once, in order, over an old text longer or shorter.
TEST_F(DocumentSaveTest, ALargeTextIsSavedWholeByEveryWayOfSaving) {
    const std::string text = LargeText('n', (std::size_t(21) << 20) + 777);
    enum class Way { NewFile, Replace, InPlace };
    for (const Way way : {Way::NewFile, Way::Replace, Way::InPlace}) {
        SCOPED_TRACE(int(way));
        const std::string path = Path("large" + std::to_string(int(way)) + ".html");
        if (way != Way::NewFile) Write(path, LargeText('o', way == Way::Replace ? 1000 : 30 << 20));
        // A second name keeps the file in place.
        if (way == Way::InPlace) {
            ASSERT_EQ(::link(path.c_str(), Path("other.html").c_str()), 0);
        }
        ASSERT_EQ(Save(path, text), SaveStatus::Saved) << error;
        EXPECT_TRUE(Read(path) == text);
        EXPECT_EQ(StatOf(path).st_nlink, way == Way::InPlace ? 2u : 1u);
    }
}

// Makes `folder` reachable for the nobody user, with backup and state folders of nobody's
// own.
void OpenToNobody(const fs::path& root, const std::string& backup) {
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
    for (const fs::path& folder : {fs::path(backup), root / "state"}) {
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), kNobodyUid, kNogroupGid), 0);
    }
}

TEST_F(DocumentSaveTest, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
    // The web server's folder: the page is group-writable, the folder is not ours to write.
    const std::string folder = Path("site");
    const std::string path = folder + "/page.html";
    fs::create_directory(folder);
    Write(path, "old text");
    ::chmod(path.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    const ino_t inode = StatOf(path).st_ino;
    std::string status;
    if (IsRoot()) {
        // Root may write any folder, so the save runs as nobody.
        OpenToNobody(dir, options.backupFolder);
        ChildResult child = RunInChild(
            [&](std::string& out) {
                SaveStatus saved = Save(path, "new");
                out = (saved == SaveStatus::Saved ? "saved" : "not saved: ") + error;
            },
            ChildUser::Nobody);
        ASSERT_TRUE(child.exited && child.code == 0) << child.code;
        status = child.output;
    } else {
        status = Save(path, "new") == SaveStatus::Saved ? "saved" : "not saved: " + error;
    }
    EXPECT_EQ(status, "saved");
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(StatOf(path).st_uid, ::geteuid());
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"page.html"});
    EXPECT_TRUE(BackupFolderEmpty());
    // So that the fixture can clean up when the test runs as an ordinary user.
    fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(DocumentSaveTest, AnotherUsersWritableFileInASharedFolderKeepsItsOwner) {
    if (!IsRoot()) GTEST_SKIP() << "needs root to save as another user";
    // A sticky, world-writable folder like /tmp: the folder is writable for nobody, but a
    // new file could not be given root's ownership, so the file is written in place.
    const std::string folder = Path("shared");
    const std::string path = folder + "/page.html";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 01777);
    Write(path, "old");
    ::chmod(path.c_str(), 0666);
    OpenToNobody(dir, options.backupFolder);
    ChildResult child = RunInChild(
        [&](std::string& out) { out = Save(path, "new") == SaveStatus::Saved ? "" : error; },
        ChildUser::Nobody);
    ASSERT_TRUE(child.exited && child.code == 0) << child.code;
    EXPECT_EQ(child.output, "");
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(StatOf(path).st_uid, 0u);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"page.html"});
}

TEST_F(DocumentSaveTest, AFileSizeLimitStopsARewriteBeforeTheFileChanges) {
    // The default backup folder, under XDG_CACHE_HOME.
    options.backupFolder.clear();
    const std::string old = "old contents";
    Write(Path("a.html"), old);
    ASSERT_EQ(::link(Path("a.html").c_str(), Path("b.html").c_str()), 0);
    // The room for the longer text is taken before the first byte changes, and the limit
    // refuses it.
    ChildResult child = RunInChild([&](std::string& out) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        out = Save(Path("a.html"), std::string(1000, 'n')) == SaveStatus::Failed ? error : "";
    });
    ASSERT_TRUE(child.exited && child.code == 0);
    EXPECT_EQ(child.output, "cannot make room for the new text in " + Path("a.html") +
                                ": File too large; the file was not changed");
    EXPECT_EQ(Read(Path("a.html")), old);
    const fs::path backups = fs::path(Path("cache")) / "tagvane";
    EXPECT_TRUE(fs::is_empty(backups));
    EXPECT_EQ(StatOf(backups.string()).st_mode & 07777, 0700u);
    EXPECT_TRUE(NoRecordLeft());
    EXPECT_EQ(StatOf(StateFolder()).st_mode & 07777, 0700u);
}

TEST_F(DocumentSaveTest, AnUnusableBackupFolderStopsTheSaveBeforeTheFile) {
    Write(Path("backup"), "a file where the folder should be");
    Write(Path("a.html"), "old");
    ASSERT_EQ(::link(Path("a.html").c_str(), Path("b.html").c_str()), 0);
    EXPECT_EQ(Save(Path("a.html"), "new"), SaveStatus::Failed);
    EXPECT_EQ(error, "cannot use the backup folder " + Path("backup") + ": Not a directory");
    EXPECT_EQ(Read(Path("a.html")), "old");
}

// --- what is not written

TEST_F(DocumentSaveTest, AReadOnlyFileIsNotTouched) {
    const std::string path = Path("page.html");
    Write(path, "old");
    ::chmod(path.c_str(), 0444);
    const ino_t inode = StatOf(path).st_ino;
    EXPECT_EQ(Save(path, "new"), SaveStatus::ReadOnly);
    EXPECT_EQ(error, "it is read-only (no one may write to it)");
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(NamesIn(dir), std::set<std::string>{"page.html"});
}

TEST_F(DocumentSaveTest, AFileTheUserMayNotWriteIsNotReplacedThroughItsFolder) {
    if (!IsRoot()) GTEST_SKIP() << "needs root to save as another user";
    // The folder is writable for all, the file only for root.
    const std::string folder = Path("open");
    const std::string path = folder + "/page.html";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    Write(path, "old");
    ::chmod(path.c_str(), 0644);
    OpenToNobody(dir, options.backupFolder);
    const ino_t inode = StatOf(path).st_ino;
    ChildResult child = RunInChild(
        [&](std::string& out) {
            out = Save(path, "new") == SaveStatus::ReadOnly ? error : "not read-only";
        },
        ChildUser::Nobody);
    ASSERT_TRUE(child.exited && child.code == 0) << child.code;
    EXPECT_EQ(child.output, "it is read-only (Permission denied)");
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(StatOf(path).st_ino, inode);
}

struct SpecialFile {
    const char* name;
    // Makes the special file at the path given and returns false when it cannot.
    std::function<bool(const std::string&)> make;
    mode_t kind;
    const char* error;
};

void PrintTo(const SpecialFile& file, std::ostream* os) { *os << file.name; }

class DocumentSaveSpecialTest : public DocumentSaveTest,
                                public testing::WithParamInterface<SpecialFile> {};

TEST_P(DocumentSaveSpecialTest, IsRefusedDirectlyAndThroughALink) {
    const SpecialFile& special = GetParam();
    const std::string path = Path("special");
    if (!special.make(path)) GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
    fs::create_symlink(path, Path("link.html"));
    for (const std::string& name : {path, Path("link.html")}) {
        EXPECT_EQ(Save(name, "new"), SaveStatus::Failed) << name;
        EXPECT_EQ(error, special.error) << name;
    }
    EXPECT_EQ(StatOf(path).st_mode & S_IFMT, special.kind);
    EXPECT_TRUE(fs::is_symlink(Path("link.html")));
    EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"link.html", "special"}));
}

INSTANTIATE_TEST_SUITE_P(
    , DocumentSaveSpecialTest,
    testing::Values(
        SpecialFile{"Fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666) == 0; },
                    S_IFIFO, "it is a named pipe (FIFO), not a regular file"},
        SpecialFile{"Socket",
                    [](const std::string& p) {
                        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
                        bool bound =
                            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                        ::close(fd);
                        return bound;
                    },
                    S_IFSOCK, "it is a socket, not a regular file"},
        // A twin of /dev/null made in the test's own folder (root only).
        SpecialFile{"CharacterDevice",
                    [](const std::string& p) {
                        return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                    },
                    S_IFCHR, "it is a character device, not a regular file"},
        SpecialFile{"Folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; },
                    S_IFDIR, "it is a folder"}),
    [](const testing::TestParamInfo<SpecialFile>& info) { return std::string(info.param.name); });

// --- links, names and new files

TEST_F(DocumentSaveTest, ALinkToNothingGetsItsFileCreated) {
    fs::create_directory(Path("sub"));
    fs::create_symlink("sub/new.html", Path("link.html"));
    const mode_t mask = ::umask(027);
    const SaveStatus saved = Save(Path("link.html"), "new");
    ::umask(mask);
    ASSERT_EQ(saved, SaveStatus::Saved) << error;
    EXPECT_TRUE(fs::is_symlink(Path("link.html")));
    EXPECT_EQ(fs::read_symlink(Path("link.html")), "sub/new.html");
    EXPECT_EQ(Read(Path("sub/new.html")), "new");
    EXPECT_EQ(StatOf(Path("sub/new.html")).st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(Path("sub")), std::set<std::string>{"new.html"});
}

TEST_F(DocumentSaveTest, ALinkToAFileSavesThatFile) {
    fs::create_directory(Path("real"));
    Write(Path("real/page.html"), "old");
    fs::create_symlink("real/page.html", Path("link.html"));
    ASSERT_EQ(Save(Path("link.html"), "new"), SaveStatus::Saved) << error;
    EXPECT_TRUE(fs::is_symlink(Path("link.html")));
    EXPECT_EQ(Read(Path("real/page.html")), "new");
    EXPECT_EQ(NamesIn(Path("real")), std::set<std::string>{"page.html"});
}

TEST_F(DocumentSaveTest, ALongNameIsSavedWithEitherKindOfTemporaryFile) {
    const std::string name = std::string(245, 'n') + ".html";
    ASSERT_EQ(name.size(), 250u);
    for (bool named : {false, true}) {
        options.namedTemporary = named;
        for (const char* text : {"first", "second"}) {
            ASSERT_EQ(Save(Path(name), text), SaveStatus::Saved) << named << ": " << error;
            EXPECT_EQ(Read(Path(name)), text);
            EXPECT_EQ(NamesIn(dir), std::set<std::string>{name});
        }
    }
}

// --- a save killed midway

// Counts the checkpoints of one save, for picking where to stop the next ones.
int CountSteps(const std::function<void(SaveOptions&)>& save, SaveOptions options) {
    int steps = 0;
    options.checkpoint = [&] { ++steps; };
    save(options);
    return steps;
}

// Options whose save kills its process at the checkpoint numbered `stop`.
SaveOptions KilledAt(SaveOptions options, int stop) {
    options.checkpoint = [stop, calls = 0]() mutable {
        if (++calls == stop) ::raise(SIGKILL);
    };
    return options;
}

// Runs the save in a child that the save kills at checkpoint `stop`.
void SaveKilledAt(const std::string& path, std::string_view text, const SaveOptions& options,
                  int stop) {
    const SaveOptions killed = KilledAt(options, stop);
    ChildResult child = RunInChild([&](std::string&) {
        std::string ignored;
        SaveDocumentBytes(path, text, ignored, killed);
    });
    ASSERT_FALSE(child.exited) << "the save ended before step " << stop;
}

TEST_F(DocumentSaveTest, ANewFileIsNeverHalfWritten) {
    // Whichever step the save is stopped at, the name holds all of the text or nothing.
    const std::string path = Path("new.html");
    const std::string text = LargeText('n', 5 << 19);
    for (bool named : {false, true}) {
        options.namedTemporary = named;
        const int steps = CountSteps(
            [&](SaveOptions& counting) {
                std::string ignored;
                SaveDocumentBytes(path, text, ignored, counting);
                fs::remove(path);
            },
            options);
        for (int stop = 1; stop <= steps; ++stop) {
            SaveKilledAt(path, text, options, stop);
            if (fs::exists(path)) {
                EXPECT_EQ(Read(path), text) << named << " " << stop;
            }
            fs::remove(path);
        }
        // The next save into the folder removes whatever the killed ones left.
        ASSERT_EQ(Save(path, "x"), SaveStatus::Saved) << error;
        EXPECT_EQ(NamesIn(dir), std::set<std::string>{"new.html"}) << named;
        fs::remove(path);
    }
}

TEST_F(DocumentSaveTest, AReplaceKilledAnywhereLeavesTheOldOrTheNewFile) {
    const std::string path = Path("page.html");
    const std::string old = LargeText('o', 5 << 19);
    const std::string text = LargeText('n', (2 << 20) + 12345);
    int steps[2];
    for (bool named : {false, true}) {
        options.namedTemporary = named;
        steps[named] = CountSteps(
            [&](SaveOptions& counting) {
                Write(path, old);
                std::string ignored;
                SaveDocumentBytes(path, text, ignored, counting);
            },
            options);
    }
    std::mt19937 random(20240611);
    for (int round = 0; round < 30; ++round) {
        Write(path, old);
        const bool named = round % 2 == 1;
        options.namedTemporary = named;
        const int stop = std::uniform_int_distribution<int>(1, steps[named])(random);
        const std::string where = "stopped at step " + std::to_string(stop) + " of " +
                                  std::to_string(steps[named]) + (named ? ", named" : "");
        SaveKilledAt(path, text, options, stop);
        const std::string now = Read(path);
        EXPECT_TRUE(now == old || now == text) << where;

        // The next save leaves nothing of the killed one beside the file.
        ASSERT_EQ(Save(path, "next"), SaveStatus::Saved) << error;
        EXPECT_EQ(NamesIn(dir), std::set<std::string>{"page.html"}) << where;
    }
}

struct RewriteSizes {
    const char* name;
    std::size_t oldSize, newSize;
};

void PrintTo(const RewriteSizes& sizes, std::ostream* os) { *os << sizes.name; }

class DocumentSaveKilledRewriteTest : public DocumentSaveTest,
                                      public testing::WithParamInterface<RewriteSizes> {};

// Stopped at any step, a rewrite in place is finished or undone by the next start: the file
// holds its old or its new bytes, and no copy or record is left. The name holds a line break,
// which the record must carry.
TEST_P(DocumentSaveKilledRewriteTest, IsFinishedOrUndoneAtTheNextStart) {
    const std::string path = Path("page\nname.html");
    const std::string old = LargeText('o', GetParam().oldSize);
    const std::string text = LargeText('n', GetParam().newSize);
    // A second name keeps the file from being replaced: it is rewritten in place.
    Write(path, old);
    ASSERT_EQ(::link(path.c_str(), Path("link.html").c_str()), 0);
    const int steps = CountSteps(
        [&](SaveOptions& counting) {
            std::string ignored;
            SaveDocumentBytes(path, text, ignored, counting);
        },
        options);
    ASSERT_GE(steps, 8);
    std::set<RewriteOutcome::Kind> seen;
    for (int stop = 1; stop <= steps; ++stop) {
        const std::string where =
            "stopped at step " + std::to_string(stop) + " of " + std::to_string(steps);
        Write(path, old);
        SaveKilledAt(path, text, options, stop);
        const std::vector<RewriteOutcome> outcomes = RecoverInterruptedRewrites(StateFolder());
        const std::string now = Read(path);
        EXPECT_TRUE(now == old || now == text) << where;
        EXPECT_EQ(Read(Path("link.html")), now) << where;
        EXPECT_LE(outcomes.size(), 1u) << where;
        for (const RewriteOutcome& outcome : outcomes) {
            EXPECT_EQ(outcome.path, path) << where;
            seen.insert(outcome.kind);
            if (outcome.kind == RewriteOutcome::Kind::Finished) {
                EXPECT_TRUE(now == text) << where;
            }
            if (outcome.kind == RewriteOutcome::Kind::Restored) {
                EXPECT_TRUE(now == old) << where;
            }
        }
        EXPECT_TRUE(BackupFolderEmpty()) << where;
        EXPECT_TRUE(NoRecordLeft()) << where;
    }
    // Stops before, amid and after the rewrite were all met.
    EXPECT_TRUE(seen.count(RewriteOutcome::Kind::Untouched));
    EXPECT_TRUE(seen.count(RewriteOutcome::Kind::Restored));
    EXPECT_TRUE(seen.count(RewriteOutcome::Kind::Finished));
}

INSTANTIATE_TEST_SUITE_P(, DocumentSaveKilledRewriteTest,
                         testing::Values(RewriteSizes{"Shorter", 5 << 19, 3 << 19},
                                         RewriteSizes{"Longer", 3 << 19, 5 << 19}),
                         [](const testing::TestParamInfo<RewriteSizes>& info) {
                             return std::string(info.param.name);
                         });

// A save of the same file finishes or undoes its interrupted rewrite first, so that the copy
// of that rewrite is never put back over the newer save later.
TEST_F(DocumentSaveTest, ASaveAfterAnInterruptedRewriteLeavesNoRecordBehind) {
    const std::string path = Path("page.html");
    const std::string old = LargeText('o', 3 << 19);
    Write(path, old);
    ASSERT_EQ(::link(path.c_str(), Path("link.html").c_str()), 0);
    const int steps = CountSteps(
        [&](SaveOptions& counting) {
            std::string ignored;
            SaveDocumentBytes(path, LargeText('n', 5 << 19), ignored, counting);
        },
        options);
    Write(path, old);
    SaveKilledAt(path, LargeText('n', 5 << 19), options, steps / 2);
    ASSERT_FALSE(NoRecordLeft());
    // Saved through the other name, by a rename once the link is gone.
    fs::remove(path);
    ASSERT_EQ(Save(Path("link.html"), "newest"), SaveStatus::Saved) << error;
    EXPECT_EQ(Read(Path("link.html")), "newest");
    EXPECT_TRUE(RecoverInterruptedRewrites(StateFolder()).empty());
    EXPECT_TRUE(NoRecordLeft());
    EXPECT_TRUE(BackupFolderEmpty());
}

// Copies of the file that earlier saves left (a crash, a copy that could not be removed) go
// with its next completed save; copies of other files and ones of the old naming stay.
TEST_F(DocumentSaveTest, ACompletedSaveRemovesTheCopiesOfEarlierSaves) {
    const std::string path = Path("page.html");
    Write(path, "old");
    ASSERT_EQ(::link(path.c_str(), Path("link.html").c_str()), 0);
    fs::create_directory(options.backupFolder);
    const auto backup = [&](const std::string& name) { return options.backupFolder + "/" + name; };
    const std::string earlier = CopyName(path, "Earlier1");
    const std::string otherFile = CopyName(Path("other.html"), "Earlier2");
    const std::string oldNaming = "page.html.aB3dE9.bak";
    for (const std::string& name : {earlier, otherFile, oldNaming}) Write(backup(name), "copy");

    ASSERT_EQ(Save(path, "new"), SaveStatus::Saved) << error;
    EXPECT_EQ(NamesIn(options.backupFolder), (std::set<std::string>{otherFile, oldNaming}));
    // A copy that could not be removed at the end of a save goes at once all the same.
    testing_host::PlanFaults({Fault{Call::Unlink, 1, EIO, FaultKind::Fail, options.backupFolder}});
    options.calls = &testing_host::FaultyCalls();
    ASSERT_EQ(Save(path, "newer"), SaveStatus::Saved) << error;
    EXPECT_EQ(testing_host::Plan().injected, 1);
    EXPECT_EQ(NamesIn(options.backupFolder), (std::set<std::string>{otherFile, oldNaming}));
    EXPECT_TRUE(NoRecordLeft());
}

// --- faults the system reports

enum class Start { NoFile, OneName, SecondName };

struct FaultCase {
    const char* name;
    Start start;
    // The faults, given the document's path and the backup folder.
    std::function<std::vector<Fault>(const std::string& path, const std::string& backup)> faults;
    SaveStatus status;
    // "{path}" is the document, "{copy}" the copy's name, in which "*" stands for its random
    // part.
    const char* error;
    bool holdsNew;  // after the save and the recovery at the next start
};

void PrintTo(const FaultCase& fault, std::ostream* os) { *os << fault.name; }

// Whether `text` matches `pattern`, in which each "*" stands for a run of [0-9A-Za-z].
bool MatchesPattern(std::string_view text, std::string_view pattern) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return text == pattern;
    if (text.substr(0, star) != pattern.substr(0, star)) return false;
    for (std::size_t end = star; end <= text.size(); ++end) {
        if (end > star && !std::isalnum(static_cast<unsigned char>(text[end - 1]))) break;
        if (MatchesPattern(text.substr(end), pattern.substr(star + 1))) return true;
    }
    return false;
}

std::string Substituted(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

class DocumentSaveFaultTest : public DocumentSaveTest,
                              public testing::WithParamInterface<FaultCase> {};

TEST_P(DocumentSaveFaultTest, TheMessageSaysWhatTheFileHolds) {
    const FaultCase& fault = GetParam();
    const std::string path = Path("page.html");
    const std::string old = LargeText('o', 3 << 19);
    const std::string text = LargeText('n', 5 << 19);  // three write blocks
    if (fault.start != Start::NoFile) Write(path, old);
    std::set<std::string> names = {"page.html"};
    if (fault.start == Start::SecondName) {
        ASSERT_EQ(::link(path.c_str(), Path("link.html").c_str()), 0);
        names.insert("link.html");
    }
    fs::create_directory(options.backupFolder);
    testing_host::PlanFaults(fault.faults(path, options.backupFolder + "/"));
    options.calls = &testing_host::FaultyCalls();

    EXPECT_EQ(Save(path, text), fault.status);
    EXPECT_EQ(testing_host::Plan().injected, int(testing_host::Plan().faults.size()));
    const std::string copy = options.backupFolder + "/page.html." + PathTag(path) + ".*.bak";
    const std::string expected =
        Substituted(Substituted(fault.error, "{path}", path), "{copy}", copy);
    EXPECT_TRUE(MatchesPattern(error, expected)) << error << "\n  expected: " << expected;

    RecoverInterruptedRewrites(StateFolder());
    const std::string now = fs::exists(path) ? Read(path) : "(no file)";
    EXPECT_TRUE(now == (fault.holdsNew ? text : fault.start == Start::NoFile ? "(no file)" : old));
    std::set<std::string> left = NamesIn(dir);
    left.erase("backup");
    left.erase("state");
    EXPECT_EQ(left, names);
    EXPECT_TRUE(BackupFolderEmpty());
    EXPECT_TRUE(NoRecordLeft());
}

std::vector<Fault> Faults(std::vector<Fault> faults) { return faults; }

INSTANTIATE_TEST_SUITE_P(
    , DocumentSaveFaultTest,
    testing::Values(
        // A full disk stops a rewrite before its first byte.
        FaultCase{"NoRoomToReserve", Start::SecondName,
                  [](const std::string&, const std::string&) {
                      return Faults({{Call::Fallocate, 1, ENOSPC}});
                  },
                  SaveStatus::Failed,
                  "there is not enough room for the new text (No space left on device); the file "
                  "was not changed",
                  false},
        FaultCase{"NoReservationAndNoFreeRoom", Start::SecondName,
                  [](const std::string&, const std::string&) {
                      return Faults({{Call::Fallocate, 1, EOPNOTSUPP},
                                     {Call::Fstatvfs, 1, 0, FaultKind::Short}});
                  },
                  SaveStatus::Failed,
                  "there is not enough room for the new text (No space left on device); the file "
                  "was not changed",
                  false},
        // The disk fills all the same (copy-on-write file systems need room to overwrite).
        FaultCase{"TheDiskFillsInTheLastBlock", Start::SecondName,
                  [](const std::string& path, const std::string&) {
                      return Faults({{Call::Write, 3, 0, FaultKind::Short, path},
                                     {Call::Write, 4, ENOSPC, FaultKind::Fail, path}});
                  },
                  SaveStatus::Failed,
                  "cannot write {path}: No space left on device; its old contents were put back",
                  false},
        FaultCase{"TheRewrittenFileCannotBeSynced", Start::SecondName,
                  [](const std::string& path, const std::string&) {
                      return Faults({{Call::Fsync, 1, EIO, FaultKind::Fail, path}});
                  },
                  SaveStatus::Failed,
                  "cannot write {path} to the disk: Input/output error; its old contents were "
                  "put back",
                  false},
        FaultCase{"TheNewFileCannotBeSynced", Start::OneName,
                  [](const std::string&, const std::string&) {
                      return Faults({{Call::Fsync, 1, EIO}});
                  },
                  SaveStatus::Failed, "cannot write {path} to the disk: Input/output error", false},
        FaultCase{"TheCopyCannotBeSynced", Start::SecondName,
                  [](const std::string&, const std::string& backup) {
                      return Faults({{Call::Fsync, 1, EIO, FaultKind::Fail, backup}});
                  },
                  SaveStatus::Failed,
                  "cannot make the backup copy {copy}: Input/output error; the file was not "
                  "changed",
                  false},
        FaultCase{"TheOldFileCannotBeRead", Start::SecondName,
                  [](const std::string& path, const std::string&) {
                      return Faults({{Call::Read, 1, EIO, FaultKind::Fail, path}});
                  },
                  SaveStatus::Failed,
                  "cannot read {path} to keep a copy of it: Input/output error; the file was not "
                  "changed",
                  false},
        // The write fails, and so does putting the old contents back: the copy is named, and
        // the next start puts it back.
        FaultCase{"TheWriteAndThePutBackFail", Start::SecondName,
                  [](const std::string& path, const std::string&) {
                      return Faults({{Call::Write, 2, EIO, FaultKind::Fail, path},
                                     {Call::Pwrite, 1, EIO, FaultKind::Fail, path}});
                  },
                  SaveStatus::Failed,
                  "cannot write {path}: Input/output error; its old contents are kept in {copy} "
                  "and will be put back when Tagvane starts (cannot write the old contents "
                  "back: Input/output error)",
                  false},
        // As NFS may: the rename is done, and yet reported failed.
        FaultCase{"RenameFailsAfterReplacingTheFile", Start::OneName,
                  [](const std::string&, const std::string&) {
                      return Faults({{Call::Rename, 1, EIO, FaultKind::FailAfter}});
                  },
                  SaveStatus::Saved,
                  "the system reported an error once the file was in place (Input/output "
                  "error); it holds the new text",
                  true},
        // The unnamed new file got its passing name all the same: nothing is left of it.
        FaultCase{"NamingTheNewFileFailsAfterItWasNamed", Start::OneName,
                  [](const std::string&, const std::string&) {
                      return Faults({{Call::Linkat, 1, EIO, FaultKind::FailAfter}});
                  },
                  SaveStatus::Saved, "", true},
        FaultCase{"RenameFails", Start::OneName,
                  [](const std::string&, const std::string&) {
                      return Faults({{Call::Rename, 1, EIO}});
                  },
                  SaveStatus::Failed,
                  "cannot put the new version of {path} in place: Input/output error; the file "
                  "was not changed",
                  false},
        FaultCase{"LinkFailsAfterMakingTheNewFile", Start::NoFile,
                  [](const std::string&, const std::string&) {
                      return Faults({{Call::Linkat, 1, EIO, FaultKind::FailAfter}});
                  },
                  SaveStatus::Saved,
                  "the system reported an error once the file was in place (Input/output "
                  "error); it holds the new text",
                  true}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// --- temporary files left by killed saves

pid_t DeadPid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST_F(DocumentSaveTest, OnlyOurTemporariesOfDeadProcessesAreRemoved) {
    const long dead = DeadPid();
    const long live = ::getppid();
    struct Planted {
        std::string name;
        bool removed;
    };
    const std::vector<Planted> planted = {
        {TemporaryFileName(dead, "aB3dE9"), true},
        {TemporaryFileName(live, "aB3dE9"), false},
        {TemporaryFileName(::getpid(), "aB3dE9"), false},
        {TemporaryFileName(dead, "aB3dE"), false},    // suffix too short
        {TemporaryFileName(dead, "aB3dE9x"), false},  // suffix too long
        {TemporaryFileName(dead, "aB3d.9"), false},
        {".tagvane-0" + std::to_string(dead) + "-aB3dE9", false},
        {TemporaryFileName(dead, "aB3dE9") + ".html", false},
        {"page.html", false},
    };
    for (const Planted& file : planted) Write(Path(file.name), "x");
    // A link and a folder of the pattern are not ours to remove either.
    const std::string link = TemporaryFileName(dead, "LINK00");
    fs::create_symlink("page.html", Path(link));
    const std::string folder = TemporaryFileName(dead, "DIR000");
    fs::create_directory(Path(folder));
    std::set<std::string> kept = {link, folder};
    if (IsRoot()) {
        const std::string others = TemporaryFileName(dead, "OTHER0");
        Write(Path(others), "x");
        ASSERT_EQ(::chown(Path(others).c_str(), kNobodyUid, kNogroupGid), 0);
        kept.insert(others);
    }
    for (const Planted& file : planted) {
        if (!file.removed) kept.insert(file.name);
    }

    ASSERT_EQ(Save(Path("page.html"), "new"), SaveStatus::Saved) << error;
    EXPECT_EQ(NamesIn(dir), kept);
}

}  // namespace
