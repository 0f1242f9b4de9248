/*
 * Checks how a save in place that was cut short is recorded and later settled. The first tests
 * turn a RewriteRecord into bytes and back, whole, torn and altered. The fixture tests leave a
 * record and a backup copy on disk as an interrupted save would, change the file, then run
 * RecoverInterruptedRewrites and look at the outcome, the file, the copy and the state folder.
 * Leave has to run before a test changes the file, because it stores the device and inode the file
 * has at that moment.
 */
#include "files/interrupted_rewrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "files/content_hash.h"
#include "files/rewrite_record.h"
#include "support/temp_dir_fixture.h"

namespace fs = std::filesystem;

namespace {

using Kind = RewriteOutcome::Kind;

// A free function, because the lambdas in the table below have no fixture object to call. Opening
// truncates the file but keeps its inode, so a record made earlier still matches it, and the
// temporary stream is closed before the next statement reads the file.
void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// --- the record's bytes

std::string EveryByteButNul() {
    std::string bytes;
    // Starts at 1 because a path cannot hold a NUL. The counter is an int so that it can reach 256
    // and end the loop.
    for (int c = 1; c < 256; ++c) bytes.push_back(char(c));
    return bytes;
}

RewriteRecord SampleRecord(const std::string& path) {
    RewriteRecord record;
    record.path = path;
    record.copy = "/home/u/.cache/tagvane/" + CopyName(path, "Ab3dE9x1");
    // Eight different bytes, so a swapped or dropped byte shows. The inode has its top bit set and
    // newSize is 2^40, which does not fit in 32 bits.
    record.device = 0x0102030405060708ull;
    record.inode = 0xF0E0D0C0B0A09080ull;
    record.oldSize = 12345;
    record.newSize = std::uint64_t(1) << 40;
    record.newChecksum = ContentHash::Of("new text");
    return record;
}

void ExpectSame(const RewriteRecord& got, const RewriteRecord& want) {
    EXPECT_EQ(got.path, want.path);
    EXPECT_EQ(got.copy, want.copy);
    EXPECT_EQ(got.device, want.device);
    EXPECT_EQ(got.inode, want.inode);
    EXPECT_EQ(got.oldSize, want.oldSize);
    EXPECT_EQ(got.newSize, want.newSize);
    EXPECT_EQ(got.newChecksum, want.newChecksum);
    EXPECT_EQ(got.copyComplete, want.copyComplete);
}

TEST(RewriteRecordTest, AnyPathBytesComeBackWithOrWithoutTheMark) {
    for (const std::string& path :
         {std::string("/srv/www/index.html"), std::string("/tmp/two\nlines.html"),
          "/tmp/" + EveryByteButNul(), "/" + std::string(4000, 'x')}) {
        for (bool complete : {false, true}) {
            RewriteRecord record = SampleRecord(path);
            std::string bytes = EncodeRewriteRecord(record);
            // The mark is computed from the encoded record and appended to it, so the bytes before
            // it are the same with and without a mark.
            if (complete) bytes += CopyCompleteMark(bytes);
            record.copyComplete = complete;
            RewriteRecord got;
            ASSERT_TRUE(DecodeRewriteRecord(bytes, got)) << path.size();
            ExpectSame(got, record);
        }
    }
}

// Each cut keeps the first `cut` bytes. Below body.size() nothing decodes; from there to one byte
// short of the whole, the record decodes but the copy does not count as complete.
TEST(RewriteRecordTest, ATornRecordIsNoneAndATornMarkIsNoMark) {
    const std::string body = EncodeRewriteRecord(SampleRecord("/tmp/page\n.html"));
    const std::string whole = body + CopyCompleteMark(body);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        RewriteRecord got;
        const bool decoded = DecodeRewriteRecord(std::string_view(whole).substr(0, cut), got);
        EXPECT_EQ(decoded, cut >= body.size()) << cut;
        if (decoded) {
            EXPECT_FALSE(got.copyComplete) << cut;
        }
    }
    std::string flipped = whole;
    // One changed bit inside the body, with the length unchanged, is enough for the record to be
    // refused.
    flipped[10] ^= 1;
    RewriteRecord got;
    EXPECT_FALSE(DecodeRewriteRecord(flipped, got));
}

TEST(RewriteRecordTest, CopyNamesCarryTheTagOfTheirFile) {
    const std::string name = CopyName("/srv/www/page.html", "Ab3dE9x1");
    // The tag comes from the full path, so files of the same name in different folders can be told
    // apart by their copies.
    EXPECT_EQ(name, "page.html." + PathTag("/srv/www/page.html") + ".Ab3dE9x1.bak");
    EXPECT_EQ(CopyTag(name), PathTag("/srv/www/page.html"));
    EXPECT_NE(PathTag("/srv/www/page.html"), PathTag("/srv/www/other.html"));
    // The copies of the old naming, and names that only look alike, carry none.
    for (const char* other : {"page.html.aB3dE9.bak", "page.html.0123456789abcdef..bak",
                              "page.html.0123456789ABCDEF.x.bak", "0123456789abcdef.x.bak",
                              "page.html.0123456789abcdef.x.bak.new"})
        EXPECT_EQ(CopyTag(other), "") << other;
}

// --- recovery from the records left behind

class InterruptedRewriteTest : public testing_host::TempDirTest {
protected:
    const std::string old = "<p>old contents</p>\n";
    const std::string text = "<p>the new contents, longer</p>\n";

    void SetUp() override {
        TempDirTest::SetUp();
        state = Path("state");
        backup = Path("backup");
        fs::create_directory(state);
        fs::create_directory(backup);
        path = Path("page\nname.html");
        Write(path, old);
    }

    // The record and the copy a rewrite of `path` from `old` to `text` had made.
    std::string Leave(bool copyComplete = true, const std::string& file = {}) {
        const std::string name = file.empty() ? path : file;
        RewriteRecord record;
        record.path = name;
        record.copy = backup + "/" + CopyName(name, "Test0001");
        struct stat st {};
        // Taken from the file as it stands, so the file must exist. The record's sizes and
        // checksum come from `old` and `text`, whatever the file holds.
        EXPECT_EQ(::stat(name.c_str(), &st), 0);
        record.device = std::uint64_t(st.st_dev);
        record.inode = std::uint64_t(st.st_ino);
        record.oldSize = old.size();
        record.newSize = text.size();
        record.newChecksum = ContentHash::Of(text);
        Write(record.copy, old);
        std::string bytes = EncodeRewriteRecord(record);
        if (copyComplete) bytes += CopyCompleteMark(bytes);
        // Record and copy share the ending Test0001, and tests that need the record's path build
        // this name again.
        Write(state + "/" + RecordName(name, "Test0001"), bytes);
        return record.copy;
    }

    std::size_t Left(const std::string& folder) const {
        return std::size_t(std::distance(fs::directory_iterator(folder), {}));
    }

    std::string state, backup, path;
};

// One state in which recovery may find the file, with the outcome it must report and what must be
// left on disk.
struct FoundFile {
    const char* name;
    // What the file holds (or what became of it) when the recovery looks.
    std::function<void(const std::string& path, const std::string& copy)> found;
    Kind kind;
    const char* after;  // what the file holds then; null: no file
    bool copyKept;
};

// GoogleTest finds this by argument type and prints the case's name in place of raw bytes.
void PrintTo(const FoundFile& found, std::ostream* os) { *os << found.name; }

class InterruptedRewriteFoundTest : public InterruptedRewriteTest,
                                    public testing::WithParamInterface<FoundFile> {};

TEST_P(InterruptedRewriteFoundTest, IsFinishedOrUndone) {
    const FoundFile& found = GetParam();
    const std::string copy = Leave();
    found.found(path, copy);
    const std::vector<RewriteOutcome> outcomes = RecoverInterruptedRewrites(state);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, found.kind);
    EXPECT_EQ(outcomes[0].path, path);
    EXPECT_EQ(outcomes[0].copy, copy);
    // "old" and "new" stand for the fixture's two texts, and other values are literal contents.
    // Null becomes an empty string first, since a std::string cannot be built from a null pointer.
    const std::string after = found.after ? found.after : "";
    if (found.after)
        EXPECT_EQ(Read(path), after == "old" ? old : after == "new" ? text : after);
    else
        EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::exists(copy), found.copyKept);
    // The record goes in every case, even where the copy is kept.
    EXPECT_EQ(Left(state), 0u);
    // Done once: nothing is left for the next start.
    EXPECT_TRUE(RecoverInterruptedRewrites(state).empty());
}

INSTANTIATE_TEST_SUITE_P(
    , InterruptedRewriteFoundTest,
    testing::Values(
        FoundFile{"AllOfTheNewText",
                  [](const std::string& path, const std::string&) {
                      // Must stay equal to the fixture's `text`, whose size and checksum are in
                      // the record; otherwise the case is no longer Finished.
                      Put(path, "<p>the new contents, longer</p>\n");
                  },
                  Kind::Finished, "new", false},
        FoundFile{"TheOldText", [](const std::string&, const std::string&) {}, Kind::Untouched,
                  "old", false},
        FoundFile{"NewTextOverOld",
                  [](const std::string& path, const std::string&) { Put(path, "<p>the new co"); },
                  Kind::Restored, "old", false},
        FoundFile{"TheNewTextWithoutItsLastByte",
                  [](const std::string& path, const std::string&) {
                      // 31 of the 32 bytes: one byte short counts as a mix, so the old text comes
                      // back.
                      Put(path, "<p>the new contents, longer</p>");
                  },
                  Kind::Restored, "old", false},
        FoundFile{"AMixAndNoCopy",
                  [](const std::string& path, const std::string& copy) {
                      Put(path, "<p>the new co");
                      // With neither text whole and no copy to restore from, the file keeps its 13
                      // bytes.
                      fs::remove(copy);
                  },
                  Kind::CopyMissing, "<p>the new co", false},
        FoundFile{"NoFile", [](const std::string& path, const std::string&) { fs::remove(path); },
                  Kind::FileGone, nullptr, true},
        // Another file took the name: it is not the one to put the old contents into.
        FoundFile{"AnotherFileInItsPlace",
                  [](const std::string& path, const std::string&) {
                      // Both files exist at once, so their inodes differ, and the rename puts the
                      // second inode under the recorded path. The contents match the new text, yet
                      // the outcome is FileGone and the copy stays.
                      const std::string other = path + ".other";
                      Put(other, "<p>the new contents, longer</p>\n");
                      fs::rename(other, path);
                  },
                  Kind::FileGone, "new", true}),
    [](const testing::TestParamInfo<FoundFile>& info) { return std::string(info.param.name); });

TEST_F(InterruptedRewriteTest, ARecordWithoutTheCopysMarkGoesWithItsCopy) {
    // The save stopped while it made the copy: the file was not touched yet.
    const std::string copy = Leave(false);
    // Only the first 5 of the old text's 20 bytes: restoring from such a copy would damage an
    // intact file.
    Write(copy, "<p>ol");
    const std::vector<RewriteOutcome> outcomes = RecoverInterruptedRewrites(state);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Untouched);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Left(backup), 0u);
    EXPECT_EQ(Left(state), 0u);
}

// One leftover has the extra ending .new, the other has bytes that do not decode. Both are
// deleted, no outcome is reported and the document stays as it was.
TEST_F(InterruptedRewriteTest, PassingAndDamagedRecordsGoWithoutAWord) {
    Write(state + "/" + RecordName(path, "Pending1") + ".new", "TVRW");
    Write(state + "/" + RecordName(path, "Damaged1"), "TVRW\x01 not a record");
    EXPECT_TRUE(RecoverInterruptedRewrites(state).empty());
    EXPECT_EQ(Left(state), 0u);
    EXPECT_EQ(Read(path), old);
}

TEST_F(InterruptedRewriteTest, ARecordOfASaveStillRunningIsLeftAlone) {
    const std::string copy = Leave();
    Write(path, "<p>the new co");
    // The save holds its record locked (a lock of another open file counts, here as there).
    const std::string record = state + "/" + RecordName(path, "Test0001");
    const int fd = ::open(record.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(RecoverInterruptedRewrites(state).empty());
    EXPECT_TRUE(fs::exists(record));
    EXPECT_EQ(Read(path), "<p>the new co");
    ::close(fd);
    // Closing the descriptor dropped the lock, so the same record is now acted on: the lock alone
    // had held recovery back.
    ASSERT_EQ(RecoverInterruptedRewrites(state).size(), 1u);
    EXPECT_EQ(Read(path), old);
}

TEST_F(InterruptedRewriteTest, OnlyThePathAskedForIsRecoveredThroughAnyOfItsNames) {
    Leave();
    Write(path, "<p>the new co");
    const std::string other = Path("other.html");
    Write(other, old);
    Leave(true, other);
    Write(other, "<p>the new co");
    const std::string link = Path("link.html");
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    // Removes only the first name; the inode lives on as link.html. The recorded path now leads
    // nowhere, so the record can be matched to the link only by device and inode.
    fs::remove(path);

    const std::vector<RewriteOutcome> outcomes = RecoverInterruptedRewrites(state, &link);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Restored);
    EXPECT_EQ(Read(link), old);
    EXPECT_EQ(Read(other), "<p>the new co");
    // The record of other.html remains, so a later recovery can still restore that file.
    EXPECT_EQ(Left(state), 1u);
}

}  // namespace
