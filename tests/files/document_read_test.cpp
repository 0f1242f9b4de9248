/*
 * Checks ReadDocumentBytes against real files made in a temporary folder. One parameterised test
 * feeds it files it must refuse and compares status, message and the caller's string; the other
 * tests cover reads that succeed, are cancelled, or meet a file that grows meanwhile. The
 * callbacks in ReadOptions serve as probes: progress shows how far a read went and can stop it,
 * while received and releasing show where the text lies in memory and until when it may be
 * followed. Expected block sizes are derived from kReadBlockBytes, so the tests hold when that
 * constant changes within reason.
 */
#include "files/document_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "support/temp_dir_fixture.h"

namespace fs = std::filesystem;

namespace {

// Kept in 64 bits so that sizes multiplied from it cannot overflow an int. 3 * kMiB is 3145728,
// the offset quoted in the NUL row's message.
constexpr std::uint64_t kMiB = 1 << 20;

class DocumentReadTest : public testing_host::TempDirTest {};

// A free function taking the folder, because the lambdas in the parameter table have no fixture to
// call. Binary mode keeps CR and LF as given, and the temporary stream closes at the end of its
// statement, so the bytes are in the file before the path is returned.
std::string WriteIn(const fs::path& dir, const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file of `text` followed by a hole up to `size` bytes: a hole reads as NUL bytes.
std::string SparseIn(const fs::path& dir, const std::string& name, const std::string& text,
                     off_t size) {
    // The text must be written first: truncate then only moves the end of the file. A size below
    // the text's length would cut the text instead of adding a hole.
    const std::string path = WriteIn(dir, name, text);
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
}

// One row of the refusal table. The file is described by a function, not a path, because the
// temporary folder exists only once the test runs. Leaving readAtMost at 0 means the reading
// distance is not checked.
struct OddFile {
    const char* name;
    // Makes the file in the test's folder and returns the path to read.
    std::function<std::string(const fs::path& dir)> make;
    ReadLimits limits;
    ReadStatus status;
    std::string error;
    // When set, the read must stop within this many bytes (seen through progress).
    std::uint64_t readAtMost = 0;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it, it would fall
// back to dumping the struct's raw bytes.
void PrintTo(const OddFile& file, std::ostream* os) { *os << file.name; }

class DocumentReadOddFileTest : public DocumentReadTest,
                                public testing::WithParamInterface<OddFile> {};

// Runs once per row: makes the file, reads it under the row's limits, then compares the status and
// the whole error text.
TEST_P(DocumentReadOddFileTest, IsRefusedWithItsReason) {
    const OddFile& odd = GetParam();
    const std::string path = odd.make(dir);
    // Seeded with a known word so that a refused read which clears or partly fills the caller's
    // string is noticed.
    std::string bytes = "untouched", error;
    std::uint64_t furthest = 0;
    ReadOptions options;
    options.limits = odd.limits;
    options.progress = [&](std::uint64_t done, std::uint64_t) {
        // Keeps the last figure reported. It stays 0 when a file is refused before progress is
        // called, which satisfies any readAtMost.
        furthest = done;
        return true;
    };
    EXPECT_EQ(ReadDocumentBytes(path, bytes, error, options), odd.status);
    EXPECT_EQ(error, odd.error);
    EXPECT_EQ(bytes, "untouched");
    if (odd.readAtMost != 0) {
        EXPECT_LE(furthest, odd.readAtMost);
    }
}

// The order matters, as all three have the same type: bytes in the file, bytes in a line, number
// of lines.
ReadLimits Limits(std::uint64_t file, std::uint64_t line, std::uint64_t lines) {
    return {file, line, lines};
}

const ReadLimits kDefault;

// The prefix is empty and the last lambda names each case after its row, so names must be unique
// and valid in a test name. The line rows mix break styles on purpose: "a\rb\r\nc\nd" is four
// lines against a limit of 3, with a lone CR, a CR LF and a lone LF each ending one line.
INSTANTIATE_TEST_SUITE_P(
    , DocumentReadOddFileTest,
    testing::Values(
        OddFile{"Fifo",
                [](const fs::path& dir) {
                    // No writer: opening it for reading would wait for ever.
                    std::string path = (dir / "pipe.html").string();
                    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
                    return path;
                },
                kDefault, ReadStatus::Failed, "it is a named pipe (FIFO), not a regular file"},
        OddFile{"LinkToFifo",
                [](const fs::path& dir) {
                    std::string path = (dir / "pipe").string();
                    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
                    // The reason must describe what the link leads to, so the expected message is
                    // the same as for the FIFO itself.
                    fs::create_symlink(path, (dir / "link.html").string());
                    return (dir / "link.html").string();
                },
                kDefault, ReadStatus::Failed, "it is a named pipe (FIFO), not a regular file"},
        OddFile{"DevZero", [](const fs::path&) { return std::string("/dev/zero"); }, kDefault,
                ReadStatus::Failed, "it is a character device, not a regular file"},
        OddFile{"Folder", [](const fs::path& dir) { return dir.string(); }, kDefault,
                ReadStatus::Failed, "it is a folder"},
        OddFile{"Socket",
                [](const fs::path& dir) {
                    std::string path = (dir / "s").string();
                    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    // The address was zeroed and the copy stops one byte short, so the path stays
                    // terminated. sun_path is a small fixed array, hence the one-letter file name.
                    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                    // Binding is what creates the socket's file. Closing the descriptor does not
                    // remove it, so the path still names a socket when it is read.
                    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                    ::close(fd);
                    return path;
                },
                kDefault, ReadStatus::Failed, "it is a socket, not a regular file"},
        OddFile{"SparseTwoGiB",
                [](const fs::path& dir) {
                    // 2048 * 1048576 is 2147483648, one byte over the largest size allowed. The
                    // readAtMost of 1 demands a refusal by size, before a block of content is
                    // read.
                    return SparseIn(dir, "big.html", "", off_t(2048) * off_t(kMiB));
                },
                kDefault, ReadStatus::Failed,
                "it is larger than the editor can hold (2147483648 bytes; at most 2147483647)", 1},
        OddFile{"NulAFewMiBIn",
                [](const fs::path& dir) {
                    // The letters fill offsets 0 to 3145727, so the first NUL is at 3145728. The 4
                    // MiB bound lets the read run at most 1 MiB past it, not through all 64 MiB.
                    return SparseIn(dir, "hole.html", std::string(3 * kMiB, 'a'), off_t(64 * kMiB));
                },
                kDefault, ReadStatus::Failed,
                "it contains NUL bytes (the first at offset 3145728); it is not a text file",
                4 * kMiB},
        OddFile{"OverSmallFileLimit",
                [](const fs::path& dir) { return WriteIn(dir, "a.html", "123456"); },
                Limits(5, 100, 100), ReadStatus::Failed,
                "it is larger than the editor can hold (6 bytes; at most 5)", 1},
        OddFile{"OverLongLine",
                [](const fs::path& dir) {
                    return WriteIn(dir, "a.html", "short\r\n0123456789\r\n0123456789A\r\nx");
                },
                Limits(100, 10, 100), ReadStatus::Failed,
                "line 3 is longer than the editor can hold (more than 10 bytes)"},
        OddFile{"OverLongLineBetweenLfs",
                [](const fs::path& dir) { return WriteIn(dir, "a.html", "a\rbb\ncccccccccc\nd"); },
                Limits(100, 8, 100), ReadStatus::Failed,
                "line 3 is longer than the editor can hold (more than 8 bytes)"},
        OddFile{"TooManyLines",
                [](const fs::path& dir) { return WriteIn(dir, "a.html", "a\rb\r\nc\nd"); },
                Limits(100, 100, 3), ReadStatus::Failed,
                "it has more lines than the editor can hold (more than 3)"}),
    [](const testing::TestParamInfo<OddFile>& info) { return std::string(info.param.name); });

TEST_F(DocumentReadTest, AFileAtEveryLimitIsRead) {
    // Four lines ("a", "b", "0123456789", empty), ten bytes the longest, 17 bytes in all.
    const std::string text = "a\rb\n0123456789\r\n";
    Write(Path("a.html"), text);
    std::string bytes, error;
    ReadOptions options;
    // Each limit equals what the text reaches, so a check that refused at the limit rather than
    // beyond it would fail here.
    options.limits = Limits(text.size(), 10, 4);
    EXPECT_EQ(ReadDocumentBytes(Path("a.html"), bytes, error, options), ReadStatus::Read) << error;
    EXPECT_EQ(bytes, text);
}

TEST_F(DocumentReadTest, CrLfSplitAcrossBlocksIsOneBreak) {
    // The CR ends the first block and the LF starts the second; were the LF counted as the
    // next line's, that line would be one byte over the limit.
    const std::string text =
        std::string(kReadBlockBytes - 1, 'a') + "\r\n" + std::string(kReadBlockBytes - 1, 'b');
    Write(Path("a.html"), text);
    std::string bytes, error;
    ReadOptions options;
    // Both lines are exactly at the line limit. The limit of 2 lines also catches a CR and LF
    // counted as two breaks, which would make three.
    options.limits = Limits(text.size(), kReadBlockBytes - 1, 2);
    EXPECT_EQ(ReadDocumentBytes(Path("a.html"), bytes, error, options), ReadStatus::Read) << error;
    EXPECT_EQ(bytes, text);
}

TEST_F(DocumentReadTest, EveryByteComesBackWithProgressUpToTheSize) {
    std::string text;
    // The bytes E9 80 FF are not valid UTF-8 and the breaks are mixed, so any conversion or
    // tidying of line ends would show.
    for (std::size_t i = 0; text.size() < 2 * kReadBlockBytes + 1234; ++i)
        text += "<p>" + std::to_string(i) + "\xE9\x80\xFF\r\n\n\r";
    Write(Path("a.html"), text);
    // Blocks of the standard size, then a small first block (cutting CR LF) before them.
    const std::size_t firstBlocks[] = {kReadBlockBytes, 995};
    for (const std::size_t first : firstBlocks) {
        SCOPED_TRACE(first);
        std::vector<std::uint64_t> done;
        ReadOptions options;
        options.firstBlockBytes = first;
        options.progress = [&](std::uint64_t bytesDone, std::uint64_t total) {
            EXPECT_EQ(total, text.size());
            done.push_back(bytesDone);
            return true;
        };
        std::string bytes, error;
        ASSERT_EQ(ReadDocumentBytes(Path("a.html"), bytes, error, options), ReadStatus::Read)
            << error;
        EXPECT_EQ(bytes, text);
        std::vector<std::uint64_t> blocks;
        // Progress is expected once after each block. With K for kReadBlockBytes and a first block
        // of 995, the reports are 995, 995 + K and so on, then the size. The strict comparison
        // keeps the size from being listed twice when a block ends right at it.
        for (std::uint64_t at = first; at < text.size(); at += kReadBlockBytes)
            blocks.push_back(at);
        blocks.push_back(text.size());
        EXPECT_EQ(done, blocks);
    }
}

// Large enough for its memory to be brought in ahead, in large pages where the system has
// them, and of an odd size: every byte comes back, the last pages' too.
TEST_F(DocumentReadTest, ALargeTextComesBackWhole) {
    std::string text;
    // The multiplier makes neighbouring items differ widely (item 1 gives 7919, item 13 gives
    // 2944), so a misplaced stretch of memory is unlikely to match.
    for (std::size_t i = 0; text.size() < 13 * kMiB + 4321; ++i)
        text += "<li>" + std::to_string(i * 7919 % 100003) + "\xC3\xA9\r\n";
    Write(Path("large.html"), text);
    std::string bytes, error;
    ASSERT_EQ(ReadDocumentBytes(Path("large.html"), bytes, error), ReadStatus::Read) << error;
    EXPECT_EQ(bytes.size(), text.size());
    // Compared as a bool so that a failure does not print megabytes of text.
    EXPECT_TRUE(bytes == text);
}

TEST_F(DocumentReadTest, CancelFromProgressStopsAndSaysSo) {
    Write(Path("a.html"), std::string(3 * kReadBlockBytes, 'x'));
    int calls = 0;
    ReadOptions options;
    // True on the first call, false on the second, with a third block still unread. The count of 2
    // below proves that progress is not called again after it says stop.
    options.progress = [&](std::uint64_t, std::uint64_t) { return ++calls < 2; };
    std::string bytes = "untouched", error;
    EXPECT_EQ(ReadDocumentBytes(Path("a.html"), bytes, error, options), ReadStatus::Cancelled);
    EXPECT_EQ(error, "cancelled");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(bytes, "untouched");
}

// Whoever follows the text as it arrives may read it until told to let go: the text read
// so far stays in one place from block to block, and on a read that fails, is cancelled or
// outgrows the size it had at the start, `releasing` comes before that place is left. A
// read that succeeds hands over that very memory.
TEST_F(DocumentReadTest, TheTextReceivedStaysPutUntilReleased) {
    enum class End { Read, Cancel, Nul, Grows };
    for (End end : {End::Read, End::Cancel, End::Nul, End::Grows}) {
        SCOPED_TRACE(int(end));
        std::string text(2 * kReadBlockBytes + 100, 'a');
        // The NUL is in the second block, so the first is received as usual and the second must be
        // refused before it is passed on.
        if (end == End::Nul) text[kReadBlockBytes + 5] = '\0';
        const std::string path = WriteIn(dir, "a.html", text);
        std::vector<std::string> events;
        const char* place = nullptr;
        ReadOptions options;
        options.received = [&](std::string& read) {
            if (!place) place = read.data();
            // The address is held to only until releasing is called; after that the text may move,
            // as it may when the file has grown.
            if (std::count(events.begin(), events.end(), "releasing") == 0) {
                EXPECT_EQ(read.data(), place);
            }
            events.push_back("received " + std::to_string(read.size()));
        };
        options.releasing = [&] { events.push_back("releasing"); };
        options.progress = [&](std::uint64_t done, std::uint64_t) {
            // Appends after the first block, when the starting size is already known. The
            // temporary stream closes at once, so the new bytes are in the file before the next
            // block is read.
            if (end == End::Grows && done == kReadBlockBytes)
                std::ofstream(path, std::ios::binary | std::ios::app) << std::string(70000, 'b');
            return !(end == End::Cancel && done == kReadBlockBytes);
        };
        std::string bytes, error;
        const ReadStatus status = ReadDocumentBytes(path, bytes, error, options);
        const std::string first = "received " + std::to_string(kReadBlockBytes);
        const std::string whole = "received " + std::to_string(text.size());
        switch (end) {
            case End::Read:
                EXPECT_EQ(status, ReadStatus::Read);
                // The same address shows that the memory was handed over, not copied.
                EXPECT_EQ(bytes.data(), place);
                EXPECT_EQ(events,
                          (std::vector<std::string>{
                              first, "received " + std::to_string(2 * kReadBlockBytes), whole}));
                break;
            case End::Cancel:
                EXPECT_EQ(status, ReadStatus::Cancelled);
                EXPECT_EQ(events, (std::vector<std::string>{first, "releasing"}));
                break;
            case End::Nul:
                EXPECT_EQ(status, ReadStatus::Failed);
                EXPECT_EQ(events, (std::vector<std::string>{first, "releasing"}));
                break;
            case End::Grows:
                EXPECT_EQ(status, ReadStatus::Read);
                EXPECT_EQ(bytes, text + std::string(70000, 'b'));
                // Guards the indexing below. Only a minimum is asked, since the number of blocks
                // the added bytes arrive in is not fixed here.
                ASSERT_GE(events.size(), 4u);
                EXPECT_EQ(events[2], whole);
                EXPECT_EQ(events[3], "releasing");
                EXPECT_EQ(std::count(events.begin(), events.end(), "releasing"), 1);
                break;
        }
    }
}

// A text short enough to live inside the string is copied, not handed over, when the read
// ends: whoever followed it is told to let go first.
TEST_F(DocumentReadTest, AShortTextThatMovesAtTheEndIsReleasedFirst) {
    const std::string path = WriteIn(dir, "short.html", "<p>a</p>\r\n");
    const char* place = nullptr;
    bool released = false;
    ReadOptions options;
    // Splits the ten bytes so that the text is already being followed before the read ends.
    options.firstBlockBytes = 3;
    options.received = [&](std::string& read) { place = read.data(); };
    options.releasing = [&] { released = true; };
    std::string bytes, error;
    ASSERT_EQ(ReadDocumentBytes(path, bytes, error, options), ReadStatus::Read);
    EXPECT_EQ(bytes, "<p>a</p>\r\n");
    // Whether a short string changes address depends on the library's string, so a release is
    // demanded only when it did.
    if (bytes.data() != place) {
        EXPECT_TRUE(released);
    }
}

TEST_F(DocumentReadTest, EmptyAndMissingFiles) {
    Write(Path("empty.html"), "");
    // The old content shows that reading an empty file succeeds and clears the string, rather than
    // leaving it alone.
    std::string bytes = "old", error;
    EXPECT_EQ(ReadDocumentBytes(Path("empty.html"), bytes, error), ReadStatus::Read);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(ReadDocumentBytes(Path("missing.html"), bytes, error), ReadStatus::Failed);
    // This is the system's own text for ENOENT, passed on unchanged.
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
