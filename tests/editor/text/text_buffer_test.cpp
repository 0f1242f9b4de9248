// Line storage and the text model: load, lines, save; capacities; range extraction;
// the read-only refusal; line flags.
#include "editor/text/text_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines LinesOf(const CTextBuffer& buffer) {
    Lines lines;
    for (int i = 0; i < buffer.LineCount(); ++i) lines.emplace_back(buffer.Line(i));
    return lines;
}

struct Notice {
    std::uint32_t flags;
    int line;
    bool hasAdjuster;
};

class NoticeLog : public CBufferView {
public:
    void OnBufferChanged(CBufferView*, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override {
        notices.push_back({flags, line, adjust != nullptr});
    }
    std::vector<Notice> notices;
};

// --- the text model

struct ModelCase {
    const char* name;
    std::string input;
    Lines lines;
    LineBreak style;
    TextEncoding encoding;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class TextModelTest : public ::testing::TestWithParam<ModelCase> {};

constexpr auto kUtf8 = TextEncoding::Utf8;
constexpr auto k1252 = TextEncoding::Windows1252;

TEST_P(TextModelTest, LoadGivesLinesStyleAndEncodingAndSaveGivesTheBytesBack) {
    const ModelCase& c = GetParam();
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, c.input);
    EXPECT_EQ(LinesOf(buffer), c.lines);
    EXPECT_EQ(buffer.GetWholeText(), c.input.substr(0, c.input.find('\0')));
    EXPECT_EQ(buffer.LineBreakStyle(), c.style);
    EXPECT_EQ(buffer.Encoding(), c.encoding);
    EXPECT_EQ(buffer.LineBreakAt(buffer.LineCount() - 1), LineBreak::None);
    // The load is the base of the history, not a step in it.
    EXPECT_TRUE(buffer.UndoEntries().empty());
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_FALSE(buffer.IsTextModified());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextModelTest,
    ::testing::Values(
        ModelCase{"Empty", "", {""}, LineBreak::Lf, kUtf8},
        ModelCase{"NoBreak", "abc", {"abc"}, LineBreak::Lf, kUtf8},
        ModelCase{"CrLf", "abc\r\n", {"abc", ""}, LineBreak::CrLf, kUtf8},
        ModelCase{"LoneCr", "a\rb", {"a", "b"}, LineBreak::Cr, kUtf8},
        ModelCase{"LoneLf", "a\nb\n", {"a", "b", ""}, LineBreak::Lf, kUtf8},
        // On a tie the first break found is the style.
        ModelCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}, LineBreak::Cr, kUtf8},
        ModelCase{"LfThenCrLf", "a\n\r\nb", {"a", "", "b"}, LineBreak::Lf, kUtf8},
        ModelCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}, LineBreak::Lf, kUtf8},
        ModelCase{
            "MixedMostIsLf", "a\r\nb\nc\nd\re", {"a", "b", "c", "d", "e"}, LineBreak::Lf, kUtf8},
        ModelCase{"FinalLoneCr", "a\r", {"a", ""}, LineBreak::Cr, kUtf8},
        ModelCase{"OnlyBreaks", "\r\r\n\n\r\n", {"", "", "", "", ""}, LineBreak::CrLf, kUtf8},
        ModelCase{"NulEndsText", std::string("ab\0c\rd", 6), {"ab"}, LineBreak::Lf, kUtf8},
        ModelCase{"Utf8Bom", "\xEF\xBB\xBFx\ny", {"\xEF\xBB\xBFx", "y"}, LineBreak::Lf, kUtf8},
        ModelCase{"Utf8TwoThreeFour",
                  "\xC3\xA9\r\n\xE2\x82\xAC\r\n\xF0\x9F\x98\x80",
                  {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"},
                  LineBreak::CrLf,
                  kUtf8},
        ModelCase{
            "Windows1252", "caf\xE9\n\x80\x9F", {"caf\xE9", "\x80\x9F"}, LineBreak::Lf, k1252},
        ModelCase{"Utf8CutAtTheEnd", "a\xE2\x82", {"a\xE2\x82"}, LineBreak::Lf, k1252},
        ModelCase{"Overlong", "\xC0\xAF", {"\xC0\xAF"}, LineBreak::Lf, k1252},
        ModelCase{"Surrogate", "\xED\xA0\x80", {"\xED\xA0\x80"}, LineBreak::Lf, k1252}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextModel, RandomBytesComeBackUnchanged) {
    std::mt19937 rng(20240601);
    for (int round = 0; round < 300; ++round) {
        std::string input;
        int length = int(rng() % 400);
        int breaks = 0;
        for (int i = 0; i < length; ++i) {
            switch (rng() % 6) {
                case 0:
                    input += '\r';
                    break;
                case 1:
                    input += '\n';
                    break;
                case 2:
                    input += "\r\n";
                    break;
                default:
                    input += char(1 + rng() % 255);
                    break;
            }
        }
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (input[i] == '\n' && i > 0 && input[i - 1] == '\r') continue;
            breaks += input[i] == '\r' || input[i] == '\n';
        }

        CTextBuffer buffer;
        buffer.InitEmpty(LE_DOS);
        buffer.LoadWholeText(nullptr, input);
        ASSERT_EQ(buffer.GetWholeText(), input) << "round " << round;
        ASSERT_EQ(buffer.LineCount(), breaks + 1) << "round " << round;
        for (int i = 0; i < buffer.LineCount(); ++i)
            ASSERT_EQ(buffer.Line(i).find_first_of("\r\n"), std::string_view::npos);
    }
}

// Breaks are found 64 bytes at a time: one at every place around those blocks, a CR LF
// split between two of them included.
TEST(TextModel, ABreakIsFoundAtEveryPlace) {
    for (LineBreak kind : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
        for (std::size_t at = 0; at < 140; ++at) {
            const std::string text = std::string(at, 'x') + std::string(LineBreakBytes(kind)) +
                                     std::string(at % 70, 'y');
            CTextBuffer buffer;
            buffer.InitEmpty();
            buffer.LoadWholeText(nullptr, text);
            ASSERT_EQ(buffer.LineCount(), 2) << at;
            ASSERT_EQ(buffer.LineLength(0), int(at));
            ASSERT_EQ(buffer.LineBreakAt(0), kind) << at;
            ASSERT_EQ(buffer.GetWholeText(), text);
        }
    }
}

// A line as loaded is plain when each of its bytes takes one column (ASCII, no tab),
// found with the breaks 64 bytes at a time: a tab or a byte above 127 at every place
// around those blocks, on the line itself or only on its neighbours. A line rewritten
// in place or given a block of its own is no longer known to be plain.
TEST(TextModel, PlainLinesAreFoundWithTheBreaks) {
    for (const char odd : {'\t', '\xE9'}) {
        for (std::size_t at = 0; at < 140; ++at) {
            // Line 1 holds the odd byte at `at`; lines 0 and 2 are plain beside it.
            std::string middle(140, 'm');
            middle[at] = odd;
            const std::string text = std::string(at % 67, 'a') + "\r\n" + middle + "\n" +
                                     std::string(at % 5, 'c') + "\r" + std::string(at, 'd');
            CTextBuffer buffer;
            buffer.InitEmpty();
            buffer.LoadWholeText(nullptr, text);
            ASSERT_EQ(buffer.LineCount(), 4) << at;
            EXPECT_TRUE(buffer.LineIsPlain(0)) << at;
            EXPECT_FALSE(buffer.LineIsPlain(1)) << at;
            EXPECT_TRUE(buffer.LineIsPlain(2)) << at;
            EXPECT_TRUE(buffer.LineIsPlain(3)) << at;
            // A lone byte above 127 is no UTF-8.
            EXPECT_EQ(buffer.Encoding(),
                      odd == '\t' ? TextEncoding::Utf8 : TextEncoding::Windows1252);
        }
    }
    CTextBuffer buffer;
    buffer.InitEmpty();
    buffer.LoadWholeText(nullptr, "caf\xC3\xA9\nabcabc\nabc");
    EXPECT_EQ(buffer.Encoding(), TextEncoding::Utf8);
    EXPECT_FALSE(buffer.LineIsPlain(0));
    ASSERT_TRUE(buffer.LineIsPlain(1));
    ASSERT_TRUE(buffer.ReplaceOccurrences(nullptr, {CPoint(0, 1), CPoint(3, 1)}, 3, "\t"));
    EXPECT_EQ(buffer.Line(1), "\t\t");
    EXPECT_FALSE(buffer.LineIsPlain(1));
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 2, 3, "d", endLine, endChar);
    EXPECT_FALSE(buffer.LineIsPlain(2));
}

// A text of 8 MiB or more is read in two pieces at once, split after a line feed near its
// middle. It must come out as one pass reads it: the lines, their breaks and whether they
// are plain, the style (a tie going to the break found first), the encoding, and the
// widest lines the load notes, whatever lies on either side of the split.
TEST(TextModel, ATextReadInTwoPiecesIsReadAsInOne) {
    struct Case {
        const char* name;
        std::string first;   // repeated to fill the first half
        std::string second;  // and the second
        std::string middle;  // between them
    };
    const Case cases[] = {
        {"CR LF, a byte that is no UTF-8 in the middle only", "<p>a line\r\n",
         "<p>another line\r\n", "<p>caf\xC3\xA9 \xE9\r\n"},
        {"as many CR LF as LF breaks: the first found wins", "<b>x</b>\r\n", "<b>x</b>\n", ""},
        {"the widest plain lines and wide tab lines on both sides", "short\n",
         "a plain line of the second half\n", std::string(96, '\t') + "\n"},
        {"lines wider only at a wide tab, in both pieces", "a plain line\n", "second half\n",
         "\t\t\t\n"},
        {"lone CRs, a line across the middle, no break at the end", "a\rbb\r", "ccc\r\n",
         std::string(1000, 'm') + "\n"},
    };
    constexpr std::size_t kHalf = std::size_t(17) << 18;  // 4.25 MiB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        while (text.size() < kHalf) text += c.first;
        text += c.middle;
        const std::size_t seconds = (text.size() - c.middle.size()) / c.first.size();
        for (std::size_t i = 0; i < seconds; ++i) text += c.second;
        text += c.middle + "the end";
        CTextBuffer buffer;
        buffer.InitEmpty();
        buffer.LoadWholeText(nullptr, text);

        // One pass by hand: CR LF, LF and a lone CR each end a line.
        std::vector<std::string_view> lines;
        std::vector<LineBreak> breaks;
        std::size_t counts[4] = {};
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') continue;
            const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            lines.emplace_back(text.data() + start, i - start);
            breaks.push_back(crlf              ? LineBreak::CrLf
                             : text[i] == '\n' ? LineBreak::Lf
                                               : LineBreak::Cr);
            ++counts[std::size_t(breaks.back())];
            i += crlf;
            start = i + 1;
        }
        lines.emplace_back(text.data() + start, text.size() - start);
        breaks.push_back(LineBreak::None);

        ASSERT_EQ(buffer.LineCount(), int(lines.size()));
        int widestPlain = 0;
        for (int i = 0; i < buffer.LineCount(); ++i) {
            ASSERT_EQ(buffer.Line(i), lines[std::size_t(i)]) << "line " << i;
            ASSERT_EQ(buffer.LineBreakAt(i), breaks[std::size_t(i)]) << "line " << i;
            const bool plain =
                std::all_of(lines[std::size_t(i)].begin(), lines[std::size_t(i)].end(),
                            [](char b) { return b != '\t' && (unsigned char)b < 0x80; });
            ASSERT_EQ(buffer.LineIsPlain(i), plain) << "line " << i;
            if (plain) widestPlain = std::max(widestPlain, int(lines[std::size_t(i)].size()));
        }
        const bool utf8 = text.find(" \xE9") == std::string::npos;
        EXPECT_EQ(buffer.Encoding(), utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252);
        const auto crlf = counts[std::size_t(LineBreak::CrLf)];
        const auto lf = counts[std::size_t(LineBreak::Lf)];
        const auto cr = counts[std::size_t(LineBreak::Cr)];
        const LineBreak style = crlf >= lf && crlf >= cr ? LineBreak::CrLf
                                : lf >= cr               ? LineBreak::Lf
                                                         : LineBreak::Cr;
        if (!(crlf == lf && lf > 0 && text.find('\n') < text.find("\r\n"))) {
            EXPECT_EQ(buffer.LineBreakStyle(), style);
        }

        const CTextBuffer::LoadedWidths* widths = buffer.UnchangedLoadedWidths();
        ASSERT_NE(widths, nullptr);
        EXPECT_EQ(widths->widestPlain, widestPlain);
        for (int line : widths->widestPlainLines)
            EXPECT_EQ(int(buffer.LineLength(line)), widestPlain) << "line " << line;
        // Lines that may be wider at a tab of 4 in the first list; at up to 16, in either.
        EXPECT_TRUE(widths->wideTabsListed);
        const auto listed = [](const std::vector<int>& list, int line) {
            return std::find(list.begin(), list.end(), line) != list.end();
        };
        for (int i = 0; i < buffer.LineCount(); ++i) {
            if (buffer.LineIsPlain(i) || buffer.LineLength(i) * 16 <= widestPlain) continue;
            if (buffer.LineLength(i) * 4 > widestPlain)
                EXPECT_TRUE(listed(widths->others, i))
                    << "line " << i << " may be wider and is not listed";
            else
                EXPECT_TRUE(listed(widths->others, i) || listed(widths->othersAtWideTabs, i))
                    << "line " << i << " may be wider at a wide tab and is not listed";
        }
    }
}

TEST(TextModel, ANewDocumentIsUtf8WithLfBreaks) {
    CTextBuffer buffer;
    buffer.InitEmpty();
    EXPECT_EQ(buffer.LineBreakStyle(), LineBreak::Lf);
    EXPECT_EQ(buffer.GetLineEnding(), LE_UNIX);
    EXPECT_EQ(buffer.Encoding(), TextEncoding::Utf8);
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 0, 0, "a\r\nb", endLine, endChar);
    EXPECT_EQ(buffer.GetWholeText(), "a\nb");
}

// Whatever breaks an inserted text uses, they are written in the document's style; the
// breaks already in the document stay as they are.
TEST(TextModel, InsertedBreaksTakeTheDocumentsStyle) {
    struct Case {
        const char* loaded;
        LineBreak style;
        std::string saved;
    };
    for (const Case& c : {Case{"x\r\ny\r\nz\n", LineBreak::CrLf, "x\r\n1\r\n2\r\n3\r\n4y\r\nz\n"},
                          Case{"x\ny\nz\r", LineBreak::Lf, "x\n1\n2\n3\n4y\nz\r"},
                          Case{"x\ry\rz\n", LineBreak::Cr, "x\r1\r2\r3\r4y\rz\n"}}) {
        CTextBuffer buffer;
        buffer.InitEmpty();
        buffer.LoadWholeText(nullptr, c.loaded);
        ASSERT_EQ(buffer.LineBreakStyle(), c.style);
        int endLine = 0;
        int endChar = 0;
        ASSERT_TRUE(buffer.InsertString(nullptr, 1, 0, "1\r\n2\n3\r4", endLine, endChar));
        EXPECT_EQ(CPoint(endChar, endLine), CPoint(1, 4));
        EXPECT_EQ(buffer.GetWholeText(), c.saved) << c.loaded;

        // Undo and redo bring back exactly these breaks.
        CPoint caret;
        buffer.Undo(caret);
        EXPECT_EQ(buffer.GetWholeText(), c.loaded);
        buffer.Redo(caret);
        EXPECT_EQ(buffer.GetWholeText(), c.saved);
    }
}

// A paste is cut into lines 64 bytes at a time: breaks of every kind at and around those
// seams (a CR LF across one, a lone CR before one) come out as one break each, in the
// document's style, and undo brings back the text before.
TEST(TextModel, PastedBreaksOfEveryKindAtTheSeamsOfTheScan) {
    const std::string breaks[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\r\n\n"};
    auto model = [](std::string_view text, std::string_view style) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') {
                out += text[i];
                continue;
            }
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += style;
        }
        return out;
    };
    std::mt19937 rng(3);
    for (const LineBreak style : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
        const std::string bytes(LineBreakBytes(style));
        const std::string loaded = "head" + bytes + "middle line" + bytes + "tail";
        for (std::size_t seam : {62u, 63u, 64u, 65u, 127u, 128u}) {
            for (const std::string& cut : breaks) {
                std::string pasted;
                while (pasted.size() < 200) {
                    if (pasted.size() + cut.size() / 2 >= seam && pasted.size() <= seam) {
                        pasted.resize(seam - (cut.size() > 1 ? 1 : 0), 'x');
                        pasted += cut;
                    }
                    pasted += char('a' + rng() % 26);
                    if (rng() % 9 == 0) pasted += breaks[rng() % std::size(breaks)];
                }
                CTextBuffer buffer;
                buffer.InitEmpty();
                buffer.LoadWholeText(nullptr, loaded);
                int endLine = 0;
                int endChar = 0;
                ASSERT_TRUE(buffer.InsertString(nullptr, 1, 6, pasted, endLine, endChar));
                const std::string want =
                    "head" + bytes + "middle" + model(pasted, bytes) + " line" + bytes + "tail";
                ASSERT_EQ(buffer.GetWholeText(), want) << "seam " << seam << " cut " << cut.size();
                CPoint caret;
                buffer.Undo(caret);
                ASSERT_EQ(buffer.GetWholeText(), loaded);
                buffer.Redo(caret);
                ASSERT_EQ(buffer.GetWholeText(), want);
            }
        }
    }
}

TEST(TextModel, TheStyleCanBeChangedForWhatIsInsertedNext) {
    CTextBuffer buffer;
    buffer.InitEmpty();
    buffer.LoadWholeText(nullptr, "a\nb");
    buffer.SetLineBreakStyle(LineBreak::CrLf);
    EXPECT_EQ(buffer.GetLineEnding(), LE_DOS);
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 1, 1, "\n", endLine, endChar);
    buffer.ApplyInsert(nullptr, 2, 0, "\r", endLine, endChar);
    EXPECT_EQ(buffer.GetWholeText(), "a\nb\r\n\r\n");
}

TEST(TextModel, ClipboardTextCarriesLfAndComesBackInTheDocumentsStyle) {
    EXPECT_EQ(ToClipboardText("a\r\nb\rc\nd\r\n"), "a\nb\nc\nd\n");
    EXPECT_EQ(ToClipboardText(""), "");
    EXPECT_EQ(WithLineBreaks("a\nb\r\n\r", LineBreak::CrLf), "a\r\nb\r\n\r\n");
    EXPECT_EQ(WithLineBreaks("a\r\n\nb", LineBreak::Cr), "a\r\rb");
    EXPECT_EQ(WithLineBreaks("\xC3\xA9", LineBreak::Lf), "\xC3\xA9");
}

// --- capacities

// What a search scans at once: lines as loaded that follow one another in the text.
TEST(LinesInRow, LoadedLinesJoinUntilAnEditedLineOrTheLimit) {
    CTextBuffer buffer;
    buffer.InitEmpty();
    buffer.LoadWholeText(nullptr, "ab\r\ncd\nef\rgh\n\nij");
    auto row = [&](int first, int last, std::size_t most) {
        std::string_view bytes;
        const int count = buffer.LinesInRow(first, last, most, bytes);
        return std::to_string(count) + ":" + std::string(bytes);
    };
    EXPECT_EQ(row(0, 5, 1000), "6:ab\r\ncd\nef\rgh\n\nij");
    EXPECT_EQ(row(1, 3, 1000), "3:cd\nef\rgh");
    EXPECT_EQ(row(0, 5, 5), "2:ab\r\ncd") << "no line more once the limit is reached";
    EXPECT_EQ(row(5, 5, 1), "1:ij");

    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 1, 1, "x", endLine, endChar);  // "cxd", a block of its own
    EXPECT_EQ(row(0, 5, 1000), "1:ab");
    EXPECT_EQ(row(1, 5, 1000), "1:cxd");
    EXPECT_EQ(row(2, 5, 1000), "4:ef\rgh\n\nij");
    buffer.DeleteRange(nullptr, 2, 1, 2, 2);  // "e", cut short where it stands
    EXPECT_EQ(row(2, 5, 1000), "1:e");
    EXPECT_EQ(row(3, 5, 1000), "3:gh\n\nij");
}

TEST(LineCapacity, NewLineRoundsUpToTheNextSixteen) {
    for (auto [length, capacity] :
         {std::pair{0, 16}, {1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}, {5000, 5008}}) {
        CTextBuffer buffer;
        buffer.InitEmpty(LE_DOS);
        // Line 1 is made new; line 0 is the initial empty line, appended to.
        int endLine = 0;
        int endChar = 0;
        buffer.InsertString(nullptr, 0, 0, "\r\n" + std::string(std::size_t(length), 'x'), endLine,
                            endChar);
        EXPECT_EQ(buffer.LineCapacity(1), capacity) << "length " << length;
    }
}

TEST(LineCapacity, AppendGrowsOnlyPastTheBlockAndDeletionNeverShrinks) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 0, 0, std::string(15, 'x'), endLine, endChar);
    const char* block = buffer.LineText(0);

    buffer.InsertString(nullptr, 0, 15, "y", endLine, endChar);  // 16 = capacity: fits
    EXPECT_EQ(buffer.LineCapacity(0), 16);
    EXPECT_EQ(buffer.LineText(0), block);

    buffer.InsertString(nullptr, 0, 16, "z", endLine, endChar);
    EXPECT_EQ(buffer.LineCapacity(0), 32);
    EXPECT_EQ(buffer.Line(0), std::string(15, 'x') + "yz");

    buffer.InsertString(nullptr, 0, 0, std::string(30, 'w'), endLine, endChar);  // 47 -> 48
    EXPECT_EQ(buffer.LineCapacity(0), 48);

    buffer.DeleteRange(nullptr, 0, 0, 0, 45);
    EXPECT_EQ(buffer.LineLength(0), 2);
    EXPECT_EQ(buffer.LineCapacity(0), 48);
}

// Across the size where blocks stop coming from the chunks, and then as a long line
// grows (such blocks are resized where they lie), the text stays whole.
TEST(LineCapacity, ALineGrowingPastTheChunkedSizesKeepsItsText) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    std::string model(4000, 'a');
    for (std::size_t i = 0; i < model.size(); ++i) model[i] = char('a' + i % 26);
    buffer.LoadWholeText(nullptr, model);
    int endLine = 0;
    int endChar = 0;
    for (int step = 0; step < 300; ++step) {
        int at = int(model.size()) / 2 + step % 7;
        std::string piece(std::size_t(step % 5 + 1), char('0' + step % 10));
        buffer.InsertString(nullptr, 0, at, piece, endLine, endChar);
        model.insert(std::size_t(at), piece);
        if (step % 40 == 39) {
            buffer.InsertString(nullptr, 0, int(model.size()), std::string(9000, 'z'), endLine,
                                endChar);
            model += std::string(9000, 'z');
        }
    }
    EXPECT_EQ(buffer.Line(0), model);
    EXPECT_EQ(buffer.LineCapacity(0) % 16, 0);
    EXPECT_GE(buffer.LineCapacity(0), int(model.size()));
}

TEST(LineCapacity, SplitLineGetsItsSegmentsBlockBeforeTheTailIsAppended) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 0, 0, "0123456789abcdefghij", endLine, endChar);  // capacity 32
    buffer.InsertString(nullptr, 0, 5, "X\r\nY", endLine, endChar);
    EXPECT_EQ(LinesOf(buffer), (Lines{"01234X", "Y56789abcdefghij"}));
    EXPECT_EQ(buffer.LineCapacity(0), 32);  // cut, never shrunk
    EXPECT_EQ(buffer.LineCapacity(1), 16);  // made for "Y", the 15-byte tail just fits

    // Joining appends the rest of the last line to the first by the append rule.
    buffer.DeleteRange(nullptr, 0, 2, 1, 1);
    EXPECT_EQ(LinesOf(buffer), (Lines{"0156789abcdefghij"}));
    EXPECT_EQ(buffer.LineCapacity(0), 32);
}

// A loaded text is the lines' storage as it came: no copy and no room kept. A line
// that changes moves into a block of its own; the others stay where they are.
TEST(LineCapacity, LoadedLinesLieInTheLoadedTextUntilTheyGrow) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    std::string text = "first line\r\nsecond\nthird";
    const char* loaded = text.data();  // not the short-string store: longer than it
    buffer.TakeWholeText(nullptr, std::move(text));
    EXPECT_EQ(buffer.LineText(0), loaded);
    EXPECT_EQ(buffer.LineText(1), loaded + 12);
    EXPECT_EQ(buffer.LineCapacity(1), 6);
    // A scan may read on to the end of the loaded text, and no further.
    EXPECT_EQ(buffer.LineReadable(0), 24);
    EXPECT_EQ(buffer.LineReadable(2), 5);

    int endLine = 0;
    int endChar = 0;
    buffer.DeleteRange(nullptr, 1, 0, 1, 1);  // shrinks where it lies
    EXPECT_EQ(buffer.LineText(1), loaded + 12);
    buffer.InsertString(nullptr, 1, 5, "!!", endLine, endChar);
    EXPECT_NE(buffer.LineText(1), loaded + 12);
    EXPECT_EQ(buffer.LineCapacity(1), 16);
    EXPECT_EQ(buffer.LineReadable(1), 16);
    EXPECT_EQ(buffer.LineText(0), loaded);
    EXPECT_EQ(buffer.GetWholeText(), "first line\r\necond!!\nthird");

    // Undo takes the lines back to the loaded text's bytes, and a reload frees all.
    CPoint caret;
    while (buffer.CanUndo()) buffer.Undo(caret);
    EXPECT_EQ(buffer.GetWholeText(), "first line\r\nsecond\nthird");
    buffer.LoadWholeText(nullptr, "x");
    EXPECT_EQ(buffer.GetWholeText(), "x");
}

// --- range extraction

TEST(RangeText, JoinsWithEachLinesBreakAndAddsNothingAfterTheEnd) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, "abcd\r\nefgh\nij\rk");
    struct Case {
        int startLine, startChar, endLine, endChar;
        std::string expected;
    };
    for (const Case& c : {Case{0, 1, 0, 1, ""}, Case{0, 1, 0, 3, "bc"}, Case{0, 2, 1, 0, "cd\r\n"},
                          Case{1, 4, 2, 0, "\n"}, Case{0, 0, 3, 1, "abcd\r\nefgh\nij\rk"},
                          Case{0, 4, 2, 1, "\r\nefgh\ni"}, Case{2, 2, 3, 0, "\r"}}) {
        std::string out = "left over";
        buffer.RangeText(c.startLine, c.startChar, c.endLine, c.endChar, out);
        EXPECT_EQ(out, c.expected)
            << c.startLine << "," << c.startChar << " - " << c.endLine << "," << c.endChar;
    }
}

TEST(WholeText, OneEmptyLineSavesAsNothingButTwoEmptyLinesAsABreak) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    EXPECT_EQ(buffer.GetWholeText(), "");
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 0, 0, "\r\n", endLine, endChar);
    EXPECT_EQ(buffer.GetWholeText(), "\r\n");
}

// --- read-only refusal

TEST(ReadOnly, ChangesAreRefusedWithoutATrace) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, "ab\r\ncd");
    buffer.SetSavePoint();
    CPoint caret;
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 1, 2, "x", endLine, endChar);
    NoticeLog log;
    buffer.AttachView(&log);
    buffer.SetReadOnly(true);

    EXPECT_FALSE(buffer.InsertString(nullptr, 0, 1, "zz\r\n", endLine, endChar));
    EXPECT_FALSE(buffer.DeleteRange(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(buffer.ApplyInsert(nullptr, 0, 1, "zz", endLine, endChar));
    EXPECT_FALSE(buffer.ApplyDelete(nullptr, 0, 0, 0, 1));
    // Undo and redo would move the history while the text stayed: refused as well.
    EXPECT_FALSE(buffer.Undo(caret));

    EXPECT_EQ(buffer.GetWholeText(), "ab\r\ncdx");
    EXPECT_TRUE(log.notices.empty());
    EXPECT_EQ(buffer.UndoEntries().size(), 1u);
    EXPECT_EQ(buffer.UndoPosition(), 1);
    EXPECT_TRUE(buffer.IsTextModified());

    buffer.SetReadOnly(false);
    ASSERT_TRUE(buffer.Undo(caret));
    buffer.SetReadOnly(true);
    EXPECT_FALSE(buffer.Redo(caret));
    EXPECT_EQ(buffer.GetWholeText(), "ab\r\ncd");
    EXPECT_EQ(buffer.UndoPosition(), 0);

    buffer.DetachView(&log);
    buffer.ClearAll();
    buffer.InitEmpty(LE_DOS);
    EXPECT_FALSE(buffer.IsReadOnly());
}

// --- line flags

class LineFlagTest : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.InitEmpty(LE_DOS);
        buffer.LoadWholeText(nullptr, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6");
        buffer.AttachView(&log);
    }
    std::vector<int> LinesWith(std::uint32_t flag) const {
        std::vector<int> found;
        for (int i = 0; i < buffer.LineCount(); ++i)
            if (buffer.LineFlags(i) & flag) found.push_back(i);
        return found;
    }
    CTextBuffer buffer;
    NoticeLog log;
};

TEST_F(LineFlagTest, ExclusiveSetMovesTheBitAndAnnouncesBothLines) {
    buffer.ChangeLineFlag(2, LN_BOOKMARK(3), true, true);
    log.notices.clear();
    buffer.ChangeLineFlag(5, LN_BOOKMARK(3), true, true);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(3)), std::vector<int>{5});
    ASSERT_EQ(log.notices.size(), 2u);
    EXPECT_EQ(log.notices[0].line, 2);
    EXPECT_EQ(log.notices[1].line, 5);
    for (const Notice& n : log.notices) {
        EXPECT_EQ(n.flags, UF_SINGLELINE | UF_FLAGSONLY);
        EXPECT_FALSE(n.hasAdjuster);
    }

    // Toggling it off again (exclusive, as the bookmark commands do) is one notice.
    log.notices.clear();
    buffer.ChangeLineFlag(5, LN_BOOKMARK(3), false, true);
    EXPECT_TRUE(LinesWith(LN_BOOKMARK(3)).empty());
    ASSERT_EQ(log.notices.size(), 1u);
    EXPECT_EQ(log.notices[0].line, 5);
}

TEST_F(LineFlagTest, NonExclusiveSetLeavesOtherLinesAlone) {
    buffer.ChangeLineFlag(1, 0x10000, true, false);
    buffer.ChangeLineFlag(4, 0x10000, true, false);
    EXPECT_EQ(LinesWith(0x10000), (std::vector<int>{1, 4}));
    EXPECT_EQ(buffer.FindLineWithFlag(0x30000), 1);
    EXPECT_EQ(log.notices.size(), 2u);
}

TEST_F(LineFlagTest, NoChangeMeansNoNotice) {
    buffer.ChangeLineFlag(3, LN_BOOKMARK(1), true, true);
    log.notices.clear();
    buffer.ChangeLineFlag(3, LN_BOOKMARK(1), true, true);                    // already set
    buffer.ChangeLineFlag(3, LN_BOOKMARK(2), false, false);                  // already clear
    buffer.ChangeLineFlag(3, LN_BOOKMARK(1) | LN_BOOKMARK(2), true, false);  // two bits
    buffer.ChangeLineFlag(3, 0, true, false);                                // no bit
    buffer.ChangeLineFlag(-1, LN_BOOKMARK(7), false, false);                 // nowhere
    EXPECT_TRUE(log.notices.empty());
    EXPECT_EQ(buffer.LineFlags(3), LN_BOOKMARK(1));
}

TEST_F(LineFlagTest, LineMinusOneActsWhereTheBitIs) {
    buffer.ChangeLineFlag(4, LN_BOOKMARK(9), true, true);
    buffer.ChangeLineFlag(-1, LN_BOOKMARK(9), false, true);
    EXPECT_TRUE(LinesWith(LN_BOOKMARK(9)).empty());
    ASSERT_EQ(log.notices.size(), 2u);
    EXPECT_EQ(log.notices[1].line, 4);
}

TEST_F(LineFlagTest, FindLineWithBitWantsExactlyOneBit) {
    buffer.ChangeLineFlag(2, LN_BOOKMARK(0), true, true);
    buffer.ChangeLineFlag(6, LN_BOOKMARK(5), true, true);
    EXPECT_EQ(buffer.FindLineWithBit(0), -1);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(0) | LN_BOOKMARK(5)), -1);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(5)), 6);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(4)), -1);
    EXPECT_EQ(buffer.FindLineWithFlag(LN_BOOKMARK(0) | LN_BOOKMARK(5)), 2);
}

TEST_F(LineFlagTest, FlagsStayWithTheLineThatKeepsItsIndex) {
    buffer.ChangeLineFlag(1, LN_BOOKMARK(1), true, true);
    buffer.ChangeLineFlag(2, LN_BOOKMARK(2), true, true);
    buffer.ChangeLineFlag(4, LN_BOOKMARK(4), true, true);
    int endLine = 0;
    int endChar = 0;
    // Splitting line 1 leaves its flags on line 1; the new lines start clear.
    buffer.InsertString(nullptr, 1, 0, "a\r\nb\r\n", endLine, endChar);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(1)), std::vector<int>{1});
    EXPECT_EQ(buffer.LineFlags(2), 0u);
    EXPECT_EQ(buffer.LineFlags(3), 0u);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(2)), std::vector<int>{4});
    // Joining lines 1..4 keeps line 1's flags and drops those of the removed lines.
    buffer.DeleteRange(nullptr, 1, 1, 4, 0);
    EXPECT_EQ(buffer.LineFlags(1), LN_BOOKMARK(1));
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(2)), -1);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(4)), std::vector<int>{3});
    // Undo brings the text back on new lines, not the dropped flags.
    CPoint caret;
    buffer.Undo(caret);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(2)), -1);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(4)), std::vector<int>{6});
}

}  // namespace
