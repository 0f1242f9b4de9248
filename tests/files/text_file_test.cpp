/*
 * Loads files into a text buffer and saves them back, checking that no byte changes on the way and
 * that a refused load or save leaves the old contents and the modified flag alone.
 * LoadDocumentFile settles the lines, the break style and the encoding, and SaveDocumentFile
 * writes the buffer out again. ReadTextFile and WriteTextFileAtomically are also called by
 * themselves, for system errors, permissions and links. The last test asks DocumentEncoding
 * directly how it chooses between UTF-8 and windows-1252.
 */
#include "files/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/text/declared_charset.h"
#include "editor/text/text_buffer.h"
#include "support/temp_dir_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kUtf8Encoding = TextEncoding::Utf8;

class TextFileTest : public testing_host::TempDirTest {};

// One file and what loading it must give. The name also becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores. The line count is the number of
// breaks plus one: "a\nb\n" has two breaks and three lines, the last one empty.
struct FileCase {
    const char* name;
    std::string bytes;
    int lines;
    LineBreak style;
    TextEncoding encoding;
};

// GoogleTest finds this by its name and signature and uses it to show a failing case by name
// instead of dumping the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class TextFileRoundTripTest : public TextFileTest, public testing::WithParamInterface<FileCase> {};

TEST_P(TextFileRoundTripTest, OpenThenSaveGivesBackEveryByte) {
    const FileCase& c = GetParam();
    Write(Path("a.html"), c.bytes);
    CTextBuffer buffer;
    buffer.InitEmpty();
    std::string error;
    ASSERT_TRUE(LoadDocumentFile(buffer, nullptr, Path("a.html"), error)) << error;
    EXPECT_FALSE(buffer.IsTextModified());
    EXPECT_EQ(buffer.LineCount(), c.lines);
    EXPECT_EQ(buffer.LineBreakStyle(), c.style);
    EXPECT_EQ(buffer.Encoding(), c.encoding);
    // The save goes to a second path, so the comparison reads bytes the save wrote and not the
    // ones the test put there.
    ASSERT_TRUE(SaveDocumentFile(buffer, Path("b.html"), error)) << error;
    EXPECT_EQ(Read(Path("b.html")), c.bytes);
}

constexpr auto kUtf8 = TextEncoding::Utf8;
constexpr auto k1252 = TextEncoding::Windows1252;

// Mixed has six breaks, three CR LF, two LF and one CR, hence seven lines and CR LF as the style.
// InvalidUtf8 holds a good two-byte character, but the later \xFF\xFE makes the whole file
// windows-1252: the encoding is chosen for the file, not for each character.
INSTANTIATE_TEST_SUITE_P(
    , TextFileRoundTripTest,
    testing::Values(
        FileCase{"Empty", "", 1, LineBreak::Lf, kUtf8},
        FileCase{"CrLf", "<p>a\r\nb\r\n", 3, LineBreak::CrLf, kUtf8},
        FileCase{"Lf", "<p>a\nb\n", 3, LineBreak::Lf, kUtf8},
        FileCase{"Cr", "<p>a\rb\r", 3, LineBreak::Cr, kUtf8},
        FileCase{"Mixed", "a\r\nb\nc\rd\r\ne\r\n\n", 7, LineBreak::CrLf, kUtf8},
        FileCase{"NoFinalBreak", "a\nb", 2, LineBreak::Lf, kUtf8},
        FileCase{"Utf8WithBom", "\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9\n", 2, LineBreak::Lf, kUtf8},
        FileCase{"Utf8TwoThreeFourBytes", "\xC3\xA9 \xE2\x9C\x93 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\n",
                 2, LineBreak::CrLf, kUtf8},
        FileCase{"Windows1252", "<p>caf\xE9 \x80 \x93quoted\x94\r\n", 2, LineBreak::CrLf, k1252},
        FileCase{"InvalidUtf8", "ok \xC3\xA9 then \xFF\xFE bad\n", 2, LineBreak::Lf, k1252}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// A file large enough to be read in many blocks, with its memory brought in ahead of the
// read and its lines found while it is read: the reads end in the middle of a CR LF and
// of UTF-8 characters, and every line comes out as a plain split of the bytes gives it.
TEST_F(TextFileTest, ALargeFileReadInBlocksGivesEveryLineWhereverTheBlocksEnd) {
    const std::string pieces[] = {
        "<p>caf\xC3\xA9</p>\r\n", "\xE2\x9C\x93 ok\n", "x\r", "\xF0\x9F\x98\x80\r\n", "\n",
        "<b>plain line</b>\r\n"};
    std::string text;
    for (std::size_t i = 0; text.size() < 10 * kReadBlockBytes; ++i) {
        // The first block end beyond the text so far. It is strictly greater than the size, so the
        // subtraction below gives at least 1 and the padding length cannot wrap below zero.
        const std::size_t boundary = (text.size() / kReadBlockBytes + 1) * kReadBlockBytes;
        // Up to a block's end: there, by turns, a CR LF and a character cut in two.
        if (boundary - text.size() < 64) {
            // With 40 bytes left, 39 are filled with 'a', so the CR is the last byte of one block
            // and the LF the first of the next. Odd ends cut a CR LF, even ones a three-byte
            // character after its first byte. The longest piece is 19 bytes, so the 64-byte window
            // is never stepped over.
            text.append(boundary - text.size() - 1, 'a');
            text += (boundary / kReadBlockBytes) % 2 ? "\r\n" : "\xE4\xB8\xAD";
        }
        text += pieces[i % std::size(pieces)];
    }
    Write(Path("big.html"), text);
    CTextBuffer buffer;
    buffer.InitEmpty();
    std::string error;
    ASSERT_TRUE(LoadDocumentFile(buffer, nullptr, Path("big.html"), error)) << error;
    EXPECT_EQ(buffer.Encoding(), kUtf8Encoding);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Runs one past the last byte so that the text's end closes a line too, even an empty one
    // after a final break. For "a\r\nb", i = 1 gives "a" and skips the LF, start becomes 3, and i
    // = 4 gives "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Must stop the test on a mismatch, since the loop below indexes the expected lines by the
    // buffer's count.
    ASSERT_EQ(buffer.LineCount(), int(lines.size()));
    for (int y = 0; y < buffer.LineCount(); ++y)
        ASSERT_EQ(buffer.Line(y), lines[std::size_t(y)]) << "line " << y;
    EXPECT_EQ(buffer.GetWholeText(), text);
}

// The save writes the text piece by piece, never whole: several pieces, a line longer
// than a piece, every kind of break, edited lines beside loaded ones; over a file that is
// replaced and over a hard-linked one that is rewritten in place (and cut to the new,
// shorter length).
TEST_F(TextFileTest, ASaveInPiecesWritesEveryByte) {
    std::string text;
    for (int i = 0; text.size() < (5u << 20); ++i) {
        text += "<p>line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        if (i == 7000) text += std::string(3u << 20, 'x') + "\n";
    }
    text += "end";
    const std::string path = Path("page.html");
    const std::string linked = Path("linked.html");
    Write(path, text + "and a tail the new text no longer has");
    // A second name for the same file. A rename would give the first name a new file and leave
    // this one with the old bytes, so reading the new text through it proves the rewrite was in
    // place.
    ASSERT_EQ(::link(path.c_str(), linked.c_str()), 0);

    CTextBuffer buffer;
    buffer.InitEmpty();
    std::string error;
    ASSERT_TRUE(LoadDocumentFile(buffer, nullptr, path, error)) << error;
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 5, 2, "edited\n", endLine, endChar);
    const std::string whole = buffer.GetWholeText();
    ASSERT_TRUE(SaveDocumentFile(buffer, path, error)) << error;  // in place: two links
    EXPECT_EQ(Read(linked), whole);
    ASSERT_EQ(::unlink(linked.c_str()), 0);
    buffer.InsertString(nullptr, 0, 0, "again ", endLine, endChar);
    ASSERT_TRUE(SaveDocumentFile(buffer, path, error)) << error;  // replaced by a rename
    EXPECT_EQ(Read(path), buffer.GetWholeText());

    std::size_t pieces = 0;
    std::size_t largest = 0;
    // The third call returns false, which must stop the writing and be passed on as the result; a
    // count of exactly 3 shows that no piece followed. The text is over 5 MiB, so the bound on the
    // largest piece also shows that it was not handed over whole.
    EXPECT_FALSE(buffer.WriteWholeText([&](std::string_view piece) {
        largest = std::max(largest, piece.size());
        return ++pieces < 3;
    }));
    EXPECT_EQ(pieces, 3u);
    EXPECT_LE(largest, 3u << 20);
}

TEST_F(TextFileTest, FileWithNulIsRefusedAndNothingChanges) {
    // The length is given because a string made from the bare literal would end at the NUL, after
    // "ab". The offset in the message counts from zero.
    Write(Path("nul.html"), std::string("ab\0cd", 5));
    CTextBuffer buffer;
    buffer.InitEmpty();
    int endLine, endChar;
    buffer.InsertString(nullptr, 0, 0, "kept", endLine, endChar);
    std::string error;
    EXPECT_FALSE(LoadDocumentFile(buffer, nullptr, Path("nul.html"), error));
    EXPECT_EQ(error, "it contains NUL bytes (the first at offset 2); it is not a text file");
    EXPECT_EQ(buffer.GetWholeText(), "kept");
    EXPECT_EQ(Read(Path("nul.html")), std::string("ab\0cd", 5));
}

TEST_F(TextFileTest, MissingFileReportsTheSystemReason) {
    std::string bytes, error;
    EXPECT_FALSE(ReadTextFile(Path("missing.html"), bytes, error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST_F(TextFileTest, SaveReplacesTheFileAndKeepsItsPermissions) {
    const std::string path = Path("page.html");
    // The old text is the longer one, so any of it left after the save would show in the
    // comparison.
    Write(path, "old text that is longer than the new one");
    ::chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteTextFileAtomically(path, "new", error)) << error;
    EXPECT_EQ(Read(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TextFileTest, SaveThroughALinkWritesTheLinkedFile) {
    Write(Path("real.html"), "old");
    fs::create_symlink(Path("real.html"), Path("link.html"));
    std::string error;
    ASSERT_TRUE(WriteTextFileAtomically(Path("link.html"), "new", error)) << error;
    // A rename onto the link's own path would put a plain file in its place, so the link has to be
    // followed to its target first.
    EXPECT_TRUE(fs::is_symlink(Path("link.html")));
    EXPECT_EQ(Read(Path("real.html")), "new");
}

TEST_F(TextFileTest, ARefusedSaveKeepsTheOldFileAndTheDocumentModified) {
    const std::string path = Path("page.html");
    Write(path, "old");
    ::chmod(path.c_str(), 0444);
    CTextBuffer buffer;
    buffer.InitEmpty();
    int endLine, endChar;
    buffer.InsertString(nullptr, 0, 0, "new", endLine, endChar);
    std::string error;
    // Renaming over a file needs write permission on its folder only, so mode 0444 would not stop
    // the replacement by itself; the refusal has to come from looking at the file first.
    EXPECT_FALSE(SaveDocumentFile(buffer, path, error));
    EXPECT_EQ(error, "it is read-only (no one may write to it)");
    EXPECT_TRUE(buffer.IsTextModified());
    EXPECT_EQ(Read(path), "old");
}

TEST_F(TextFileTest, SaveIntoAMissingFolderFails) {
    std::string error;
    // The missing parent folders are not made; the system's reason is reported instead.
    EXPECT_FALSE(WriteTextFileAtomically(Path("no/such/dir.html"), "x", error));
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace

namespace {

TEST_F(TextFileTest, SaveOverAFolderFailsAndTheDocumentStaysModified) {
    // Unlike a read-only folder, this fails for root too.
    fs::create_directory(Path("page.html"));
    CTextBuffer buffer;
    buffer.InitEmpty();
    int endLine, endChar;
    buffer.InsertString(nullptr, 0, 0, "new", endLine, endChar);
    std::string error;
    EXPECT_FALSE(SaveDocumentFile(buffer, Path("page.html"), error));
    EXPECT_EQ(error, "it is a folder");
    // The flag may be cleared only once the bytes are written, or the user could close the
    // document and lose the text.
    EXPECT_TRUE(buffer.IsTextModified());
    EXPECT_TRUE(fs::is_directory(Path("page.html")));
}

}  // namespace

namespace {

// The page's own <meta> charset decides between UTF-8 and windows-1252 for text that is
// valid UTF-8, as the preview's browser decides; bytes that are not UTF-8 never are.
TEST(DocumentEncodingTest, ValidUtf8FollowsTheCharsetThePageNames) {
    struct Case {
        const char* bytes;
        TextEncoding expected;
    };
    // Tag and label match in either case, with double quotes, single quotes or none, and with
    // spaces around the equals sign. ISO-8859-1 and latin1 both mean windows-1252, as they do in
    // browsers. The last case names a charset outside a meta tag, which must count for nothing.
    const Case cases[] = {
        {"<p>plain</p>", TextEncoding::Utf8},
        {"<meta charset=\"utf-8\"><p>caf\xC3\xA9", TextEncoding::Utf8},
        {"<META CHARSET='Windows-1252'>", TextEncoding::Windows1252},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">",
         TextEncoding::Windows1252},
        {"<meta charset = latin1 >caf\xC3\xA9", TextEncoding::Windows1252},
        {"\xEF\xBB\xBF<meta charset=\"windows-1252\">", TextEncoding::Utf8},  // the mark wins
        {"<meta charset=\"utf-8\">caf\xE9", TextEncoding::Windows1252},       // not UTF-8
        {"<p>charset=latin1 said in the text</p>", TextEncoding::Utf8},
    };
    for (const Case& c : cases) EXPECT_EQ(DocumentEncoding(c.bytes), c.expected) << c.bytes;
    // The tag starts at offset 1100, too far down to be seen, so the page is treated like one that
    // names no charset.
    EXPECT_EQ(DocumentEncoding(std::string(1100, ' ') + "<meta charset=latin1>"),
              TextEncoding::Utf8)
        << "only the top of the page is read";
}

}  // namespace
