#include "files/preview_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "support/temp_dir_fixture.h"

namespace fs = std::filesystem;

namespace {

class PreviewFileTest : public testing_host::TempDirTest {};

TEST_F(PreviewFileTest, CreatesAnEmptyOwnerOnlyFileNamedTvpHexHtm) {
    const std::string path = CreatePreviewFile(dir.string());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), dir);
    EXPECT_TRUE(
        std::regex_match(fs::path(path).filename().string(), std::regex("TVP[0-9A-F]{1,4}\\.htm")))
        << path;
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    // With or without the trailing slash, the same folder.
    const std::string other = CreatePreviewFile(dir.string() + "/");
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(fs::path(other).parent_path(), dir);
    EXPECT_NE(other, path);
}

TEST_F(PreviewFileTest, NumbersAreHexWithoutPaddingAndWrapPastFfffSkippingZero) {
    EXPECT_EQ(CreatePreviewFile(dir.string(), 0x1A2F), Path("TVP1A2F.htm"));
    EXPECT_EQ(CreatePreviewFile(dir.string(), 0xFFFF), Path("TVPFFFF.htm"));
    EXPECT_EQ(CreatePreviewFile(dir.string(), 0xFFFF), Path("TVP1.htm"));
    EXPECT_EQ(CreatePreviewFile(dir.string(), 0), Path("TVP2.htm"));
    EXPECT_EQ(CreatePreviewFile(dir.string(), 0x10005), Path("TVP5.htm"));
}

TEST_F(PreviewFileTest, ManyFilesInOneFolderAllGetTheirOwnName) {
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const std::string path = CreatePreviewFile(dir.string());
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(names.insert(path).second) << path;
    }
}

// Whatever someone else put under a candidate name, a file or a link (pointing at a file or
// at nothing), is left alone and the next number is taken.
TEST_F(PreviewFileTest, PlantedFilesAndLinksAreNeverOpened) {
    const std::string target = Path("target.txt");
    Write(target, "keep me");
    fs::create_symlink(target, Path("TVP10.htm"));
    fs::create_symlink(Path("nowhere.txt"), Path("TVP11.htm"));
    Write(Path("TVP12.htm"), "planted");

    EXPECT_EQ(CreatePreviewFile(dir.string(), 0x10), Path("TVP13.htm"));
    EXPECT_EQ(Read(target), "keep me");
    EXPECT_FALSE(fs::exists(Path("nowhere.txt")));
    EXPECT_EQ(Read(Path("TVP12.htm")), "planted");
    EXPECT_TRUE(fs::is_symlink(Path("TVP10.htm")));
}

TEST_F(PreviewFileTest, NoFileInAFolderThatIsMissingOrNotAFolder) {
    EXPECT_EQ(CreatePreviewFile(Path("missing")), "");
    Write(Path("plain"), "x");
    EXPECT_EQ(CreatePreviewFile(Path("plain")), "");
    EXPECT_EQ(CreatePreviewFile(""), "");
}

TEST_F(PreviewFileTest, WriteReplacesTheContentWithExactlyTheBytes) {
    const std::string path = CreatePreviewFile(dir.string());
    ASSERT_FALSE(path.empty());
    const std::string bytes = std::string("<p>\xE9\xFF\x80</p>\r\nline\rlone\nlf") + '\x01';
    EXPECT_EQ(WritePreviewFile(path, bytes), PreviewWrite::Written);
    EXPECT_EQ(Read(path), bytes);
    // A shorter text leaves nothing of the longer one behind; an empty one empties the file.
    EXPECT_EQ(WritePreviewFile(path, "<b>"), PreviewWrite::Written);
    EXPECT_EQ(Read(path), "<b>");
    EXPECT_EQ(WritePreviewFile(path, ""), PreviewWrite::Written);
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(PreviewFileTest, WriteNeverCreatesNorFollowsALinkNorOpensAPipe) {
    EXPECT_EQ(WritePreviewFile(Path("TVP1.htm"), "x"), PreviewWrite::Missing);
    EXPECT_FALSE(fs::exists(Path("TVP1.htm")));

    // The preview file swapped for a link to another file of the user's.
    const std::string target = Path("target.txt");
    Write(target, "keep me");
    fs::create_symlink(target, Path("TVP2.htm"));
    EXPECT_EQ(WritePreviewFile(Path("TVP2.htm"), "x"), PreviewWrite::CannotOpen);
    EXPECT_EQ(Read(target), "keep me");

    // A pipe with no reader would block a plain open for ever.
    ASSERT_EQ(::mkfifo(Path("TVP3.htm").c_str(), 0600), 0);
    EXPECT_EQ(WritePreviewFile(Path("TVP3.htm"), "x"), PreviewWrite::CannotOpen);
    EXPECT_EQ(WritePreviewFile(dir.string(), "x"), PreviewWrite::CannotOpen);
}

TEST_F(PreviewFileTest, RemoveDeletesTheFileAndIgnoresAMissingOne) {
    const std::string path = CreatePreviewFile(dir.string());
    ASSERT_FALSE(path.empty());
    RemovePreviewFile(path);
    EXPECT_FALSE(fs::exists(path));
    RemovePreviewFile(path);
    RemovePreviewFile("");
}

TEST_F(PreviewFileTest, PreviewNamesAreRecognisedExactly) {
    for (const char* name : {"TVP1.htm", "TVPFFFF.htm", "TVPA0.htm"})
        EXPECT_TRUE(IsPreviewFileName(name)) << name;
    for (const char* name :
         {"TVP.htm", "TVP12345.htm", "TVPa.htm", "TVP1.html", "xTVP1.htm", "TVP1.htm~", "TVPG.htm"})
        EXPECT_FALSE(IsPreviewFileName(name)) << name;
}

// A run killed before it could delete its preview files leaves them, beside the documents
// and in the temporary folder; the next start removes what is plainly ours and nothing
// that a running instance still uses.
TEST_F(PreviewFileTest, StalePreviewsOfADeadRunGoAndThoseOfARunningOneStay) {
    const std::string ledgers = Path("runtime");
    const std::string docs = Path("docs");
    const std::string temp = Path("temp");
    for (const auto& folder : {docs, temp}) fs::create_directory(folder);

    // A run that has ended: a child process that notes two files and then dies.
    const std::string deadBeside = docs + "/TVP1.htm";
    const std::string deadTemp = temp + "/TVP2.htm";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreviewLedger* ledger = new PreviewLedger(ledgers);  // never destroyed: a kill
        Write(deadBeside, "a");
        ledger->Add(deadBeside);
        Write(deadTemp, "b");
        ledger->Add(deadTemp);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // This running instance's own files stay, wherever they are.
    PreviewLedger ours(ledgers);
    const std::string liveTemp = temp + "/TVP3.htm";
    Write(liveTemp, "c");
    ours.Add(liveTemp);
    // Not ours: a link of the preview form, and a user file of a similar name.
    fs::create_symlink(docs + "/TVP1.htm", temp + "/TVP4.htm");
    Write(temp + "/TVP5.html", "mine");
    Write(docs + "/TVP6.htm", "beside a document but noted by nobody");

    EXPECT_EQ(RemoveStalePreviewFiles(ledgers, {temp}), 2);
    EXPECT_FALSE(fs::exists(deadBeside));
    EXPECT_FALSE(fs::exists(deadTemp));
    EXPECT_TRUE(fs::exists(liveTemp));
    EXPECT_TRUE(fs::is_symlink(temp + "/TVP4.htm"));
    EXPECT_TRUE(fs::exists(temp + "/TVP5.html"));
    EXPECT_TRUE(fs::exists(docs + "/TVP6.htm"));
    // The dead run's note went with its files; ours stays until this run ends.
    EXPECT_FALSE(fs::exists(ledgers + "/" + std::to_string(child) + ".previews"));
    EXPECT_TRUE(fs::exists(ledgers + "/" + std::to_string(::getpid()) + ".previews"));

    ours.Remove(liveTemp);
    EXPECT_EQ(Read(ledgers + "/" + std::to_string(::getpid()) + ".previews"), "");
}

// A killed run whose parent has not reaped it yet (a zombie) still answers a signal check,
// but it runs no more: its files are stale all the same.
TEST_F(PreviewFileTest, ARunThatDiedButIsNotYetReapedCountsAsEnded) {
    const std::string ledgers = Path("runtime");
    const std::string left = Path("TVP7.htm");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreviewLedger* ledger = new PreviewLedger(ledgers);
        Write(left, "x");
        ledger->Add(left);
        ::_exit(0);
    }
    // Not reaped: wait until it has ended and stands as a zombie.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);

    EXPECT_EQ(RemoveStalePreviewFiles(ledgers, {}), 1);
    EXPECT_FALSE(fs::exists(left));
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
}

TEST_F(PreviewFileTest, AnEndingRunLeavesNoNote) {
    const std::string ledgers = Path("runtime");
    {
        PreviewLedger ledger(ledgers);
        ledger.Add(Path("TVP1.htm"));
        EXPECT_EQ(Read(ledgers + "/" + std::to_string(::getpid()) + ".previews"),
                  Path("TVP1.htm") + "\n");
    }
    EXPECT_TRUE(fs::is_empty(ledgers));
}

}  // namespace
