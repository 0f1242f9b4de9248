#include "editor/preview_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "temp_dir_fixture.h"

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

}  // namespace
