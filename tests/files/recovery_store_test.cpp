/*
 * Keeps texts in a store on disk and reads them back, checking that bytes, path, title and order
 * survive. Keep adds an entry, Entries lists what the folder holds at that moment, and ReadText
 * and Remove take an entry from such a list. The failures covered are an entry whose text is gone
 * and a folder that cannot be made.
 */
#include "files/recovery_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir_fixture.h"

namespace {

class RecoveryStoreTest : public testing_host::TempDirTest {};

TEST_F(RecoveryStoreTest, KeptTextsComeBackWholeInTheOrderKept) {
    RecoveryStore store(Path("data/tagvane/recovery"));
    std::string error;
    // Nine bytes with all three kinds of break and two bytes that are not UTF-8, so decoding the
    // text or tidying its breaks would show.
    const std::string binaryish("a\r\nb\rc\n\xE9\xFF", 9);
    ASSERT_TRUE(store.Keep(binaryish, "/home/u/site/index.html", "index.html", error)) << error;
    ASSERT_TRUE(store.Keep("", "", "Tagvn1", error)) << error;

    const auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "/home/u/site/index.html");
    EXPECT_EQ(entries[0].title, "index.html");
    EXPECT_EQ(entries[1].path, "");
    EXPECT_EQ(entries[1].title, "Tagvn1");
    std::string text;
    ASSERT_TRUE(store.ReadText(entries[0], text));
    EXPECT_EQ(text, binaryish);
    ASSERT_TRUE(store.ReadText(entries[1], text));
    EXPECT_EQ(text, "");

    // Private to the user: the texts may be anything.
    struct stat info;
    ASSERT_EQ(::stat(store.Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    store.Remove(entries[0]);
    EXPECT_EQ(store.Entries().size(), 1u);
}

TEST_F(RecoveryStoreTest, AnEntryWithoutItsTextIsNotOffered) {
    RecoveryStore store(Path("r"));
    std::string error;
    ASSERT_TRUE(store.Keep("x", "/a", "a", error));
    const auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 1u);
    std::filesystem::remove(Path("r/" + entries[0].id + ".text"));
    EXPECT_TRUE(store.Entries().empty());
}

TEST_F(RecoveryStoreTest, AFolderThatCannotBeMadeIsReported) {
    // A plain file stands where a parent folder is needed, so making the folder fails whoever runs
    // the test.
    Write(Path("file"), "x");
    RecoveryStore store(Path("file/recovery"));
    std::string error;
    EXPECT_FALSE(store.Keep("x", "", "t", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
