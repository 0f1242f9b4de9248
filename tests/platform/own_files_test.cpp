// Where the program may keep files of its own: only through links and folders that no other
// user can change.
#include "platform/own_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "support/child_process.h"
#include "support/foreign_home.h"
#include "support/temp_dir_fixture.h"

namespace fs = std::filesystem;

namespace {

using testing_host::kNobodyUid;
using testing_host::kNogroupGid;

// The effective user decides, because that is the identity the system checks when a file is given
// away.
bool IsRoot() { return ::geteuid() == 0; }

// Gives a folder, file or link (not what it points to) to the nobody user.
bool GiveToNobody(const std::string& path) {
    // lchown changes a link itself; chown would follow it and hand over the target, and the cases
    // about foreign links would then test nothing.
    return ::lchown(path.c_str(), kNobodyUid, kNogroupGid) == 0;
}

enum class Check { Folder, File };

// One row of the table: `make` builds the scene and returns the name to check, and the rest is the
// expected answer. An empty `problem` means allowed, and `leadsTo` is compared only then.
struct PlaceCase {
    const char* name;
    bool needsRoot;  // the case gives something to another user
    Check check;
    // Makes what the case needs in `dir` and returns the name to check.
    std::function<std::string(const std::string& dir)> make;
    const char* problem;  // %D stands for the test's folder; empty: allowed
    const char* leadsTo;  // where an allowed name leads, below %D
    int error;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// Replaces each %D in turn, so "%D/own" with "/tmp/t" becomes "/tmp/t/own". The search restarts at
// the beginning after each replacement, so `dir` must not contain %D itself or the loop would not
// end.
std::string Expand(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, dir);
    return text;
}

class OwnPlaceTest : public testing_host::TempDirTest,
                     public testing::WithParamInterface<PlaceCase> {};

// The scene is built first, then checked as a folder or as a file. Problem text and error code are
// compared for allowed names too, where they must be empty and 0.
TEST_P(OwnPlaceTest, IsAllowedOnlyWhereNoOtherUserHasASay) {
    const PlaceCase& c = GetParam();
    if (c.needsRoot && !IsRoot()) GTEST_SKIP() << "giving a file to another user needs root";
    const std::string d = dir.string();
    const std::string name = c.make(d);
    const own_files::Place place =
        c.check == Check::Folder ? own_files::CheckFolder(name) : own_files::CheckFile(name);
    EXPECT_EQ(place.problem, Expand(c.problem, d));
    EXPECT_EQ(place.error, c.error);
    if (!*c.problem) {
        EXPECT_EQ(place.path, Expand(c.leadsTo, d));
    }
}

// The mode goes on with chmod because the umask would take bits away from a folder at creation,
// and the cases need exactly 0777 or 01777. Only the last folder gets it; parents made on the way
// keep the default.
std::string MakeFolder(const std::string& path, mode_t mode = 0700) {
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
    return path;
}

// The target is stored as given, so a relative one is resolved from the folder that holds the
// link, not from the working directory.
std::string Link(const std::string& target, const std::string& at) {
    fs::create_symlink(target, at);
    return at;
}

const PlaceCase kPlaceCases[] = {
    {"OwnFolder", false, Check::Folder, [](const std::string& d) { return MakeFolder(d + "/own"); },
     "", "%D/own", 0},
    {"MissingFoldersBelowOwn", false, Check::Folder,
     [](const std::string& d) { return d + "/a/b"; }, "", "%D/a/b", 0},
    {"OwnLinksFollowed", false, Check::File,
     [](const std::string& d) {
         MakeFolder(d + "/real");
         Link(d + "/real", d + "/folder");
         // Traced: folder leads to real, the dot changes nothing, and up leads from real to
         // ../other.conf, which is %D/other.conf. That file does not exist, and the name is still
         // allowed.
         Link("../other.conf", d + "/real/up");
         return d + "/folder/./up";
     },
     "", "%D/other.conf", 0},
    {"SharedStickyFolder", false, Check::Folder,
     [](const std::string& d) { return MakeFolder(d + "/shared", 01777) + "/mine"; }, "",
     "%D/shared/mine", 0},
    {"FolderAnyUserMayChange", false, Check::Folder,
     [](const std::string& d) { return MakeFolder(d + "/open", 0777) + "/mine"; },
     "any user may change %D/open", "", EPERM},
    {"FileInPlaceOfAFolder", false, Check::File,
     [](const std::string& d) {
         testing_host::PutBytes(d + "/file", "x");
         return d + "/file/Tagvane.conf";
     },
     "%D/file is not a folder", "", ENOTDIR},
    {"LoopOfLinks", false, Check::File,
     [](const std::string& d) {
         // The links name each other, so following never ends. The check starts at two, which is
         // the link the message names.
         Link("two", d + "/one");
         return Link("one", d + "/two");
     },
     "%D/two is a loop of symbolic links", "", ELOOP},
    {"FolderOfAnotherUser", true, Check::Folder,
     [](const std::string& d) {
         GiveToNobody(MakeFolder(d + "/theirs", 0755));
         return d + "/theirs";
     },
     "%D/theirs belongs to another user", "", EPERM},
    {"FolderBelowAFolderOfAnotherUser", true, Check::File,
     [](const std::string& d) {
         // The inner folder stays the test's own, but the owner of the outer one could rename or
         // replace it, so the whole path is refused.
         MakeFolder(d + "/theirs/mine");
         GiveToNobody(d + "/theirs");
         return d + "/theirs/mine/Tagvane.conf";
     },
     "%D/theirs belongs to another user", "", EPERM},
    {"LinkOfAnotherUser", true, Check::File,
     [](const std::string& d) {
         testing_host::PutBytes(d + "/target", "x");
         // The target belongs to the test's user and only the link is given away: whoever owns the
         // link decides where it leads.
         const std::string link = Link(d + "/target", d + "/Tagvane.conf");
         GiveToNobody(link);
         return link;
     },
     "the link %D/Tagvane.conf belongs to another user", "", EPERM},
    {"LinkOfAnotherUserOnTheWay", true, Check::Folder,
     [](const std::string& d) {
         MakeFolder(d + "/real");
         GiveToNobody(Link(d + "/real", d + "/folder"));
         return d + "/folder/journals";
     },
     "the link %D/folder belongs to another user", "", EPERM},
};

INSTANTIATE_TEST_SUITE_P(Cases, OwnPlaceTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

class OwnFoldersTest : public testing_host::TempDirTest {};

TEST_F(OwnFoldersTest, MissingFoldersAreMadeWithTheirModeAndNothingWhereRefused) {
    // The umask can be read only by setting it, so the next call puts the old value back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::string problem;
    ASSERT_TRUE(own_files::MakeFolders(Path("a/b/c"), 0700, &problem)) << problem;
    for (const char* folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(fs::status(Path(folder)).permissions(), fs::perms::owner_all) << folder;
    EXPECT_TRUE(own_files::MakeFolders(Path("a/b/c"), 0700));  // there already

    ASSERT_TRUE(own_files::MakeFolders(Path("entries"), 0777, &problem)) << problem;
    // Here the umask does count: with 022, a request for 0777 gives 0755.
    EXPECT_EQ(fs::status(Path("entries")).permissions(), fs::perms(0777 & ~mask));

    MakeFolder(Path("open"), 0777);
    // Cleared first, so that the EPERM below must come from this call.
    errno = 0;
    EXPECT_FALSE(own_files::MakeFolders(Path("open/x/y"), 0700, &problem));
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(problem, "any user may change " + Path("open"));
    // The refusal comes before anything is made, so not even x is left behind.
    EXPECT_TRUE(fs::is_empty(Path("open")));

    // Other failures in the system's words, as a folder made by hand would give them.
    Write(Path("file"), "x");
    EXPECT_FALSE(own_files::MakeFolders(Path("file"), 0700, &problem));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(problem, std::strerror(ENOTDIR));
}

// Run as nobody, root's folders and links still lead on, but a folder of root's is not one
// to write in, except where each file is made afresh (the temporary folder).
TEST_F(OwnFoldersTest, RootsFolderIsNoFolderOfAnotherUsersToWriteIn) {
    if (!IsRoot()) GTEST_SKIP() << "needs root to run as another user";
    // Lets the nobody user pass through the test's folder; without it the child could not reach
    // roots at all.
    fs::permissions(dir, fs::perms(0755));
    const std::string roots = MakeFolder(Path("roots"), 0777 | S_ISVTX);
    Link(roots, Path("link"));
    const testing_host::ChildResult child = testing_host::RunInChild(
        [&](std::string& out) {
            // Three answers joined by bars. Root's folder itself is refused as a place to write
            // in, accepted when the second argument is true, and accepted as the way to a new
            // folder below it, since the sticky bit guards what others make there.
            out = own_files::CheckFolder(Path("link")).problem + "|" +
                  own_files::CheckFolder(Path("link"), true).problem + "|" +
                  own_files::CheckFolder(Path("link/new")).problem;
            std::string problem;
            out += own_files::MakeFolders(Path("link/new"), 0700, &problem) ? "|made" : problem;
        },
        testing_host::ChildUser::Nobody);
    ASSERT_TRUE(child.exited && child.code == 0) << child.code;
    // The empty answers of the second and third checks leave three bars in a row. A failed
    // MakeFolders would add its problem text in place of "|made".
    EXPECT_EQ(child.output, roots + " belongs to another user|||made");
    EXPECT_EQ(fs::status(roots + "/new").type(), fs::file_type::directory);
}

}  // namespace
