// The Find dialog's core: how its fields are seeded, what Find Next selects, and what
// closing it leaves behind for F3 and the stored settings.
#include "editor/search/find_dialog_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "platform/memory_profile.h"
#include "support/recording_host.h"

namespace testing_host {
namespace {

class FindDialogModelTest : public ::testing::Test {
protected:
    RecordingHost host;
    CTextBuffer buffer;
    CTextView view{host};
    MemoryProfile profile;
    LastSearch last;

    void Load(std::string_view text) {
        buffer.LoadWholeText(nullptr, text);
        view.OnCreate();
        view.ConnectBuffer(&buffer);
        view.OnSetFocus();
    }
    void Select(CPoint start, CPoint end) {
        view.PlaceAnchor(start);
        view.PlaceCursor(end);
        view.SelectRange(start, end);
    }
    std::pair<CPoint, CPoint> Selection() {
        CPoint start, end;
        view.SelectionBounds(start, end);
        return {start, end};
    }
};

TEST_F(FindDialogModelTest, FieldsComeFromTheLastSearchThenSettingsThenAOneLineSelection) {
    Load("alpha beta\r\ngamma");
    profile.WriteInt("Editor\\Find", "MatchCase", 1);
    profile.WriteString("Editor\\Find", "FindWhat", "stored");
    {
        CFindDialogModel model(view, last, &profile);
        EXPECT_EQ(model.Fields().findText, "stored");
        EXPECT_TRUE(model.Fields().matchCase);
        EXPECT_FALSE(model.Fields().upward);
    }
    last = {true, SF_UPWARD | SF_WHOLEWORD, "mine"};
    {
        CFindDialogModel model(view, last, &profile);
        EXPECT_EQ(model.Fields().findText, "mine");
        EXPECT_TRUE(model.Fields().upward);
        EXPECT_TRUE(model.Fields().wholeWord);
        EXPECT_FALSE(model.Fields().matchCase);
    }
    Select(CPoint(6, 0), CPoint(10, 0));
    EXPECT_EQ(CFindDialogModel(view, last, &profile).Fields().findText, "beta");
    Select(CPoint(6, 0), CPoint(2, 1));
    EXPECT_EQ(CFindDialogModel(view, last, &profile).Fields().findText, "mine");
}

TEST_F(FindDialogModelTest, FindNextSelectsAndAFailedSearchStartsAgainFromTheTop) {
    Load("one two\r\ntwo three");
    view.PlaceCursor(CPoint(0, 1));
    view.PlaceAnchor(CPoint(0, 1));
    CFindDialogModel model(view, last, &profile);
    model.Fields().findText = "TWO";
    ASSERT_EQ(model.FindNext(), FindDialogDriver::Result::Found);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(0, 1), CPoint(3, 1)));
    EXPECT_EQ(view.CursorPos(), CPoint(3, 1));

    model.Fields().findText = "absent";
    EXPECT_EQ(model.FindNext(), FindDialogDriver::Result::NotFound);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(0, 1), CPoint(3, 1))) << "left as it was";
    model.Fields().findText = "three";
    model.Fields().upward = true;
    ASSERT_EQ(model.FindNext(), FindDialogDriver::Result::Found);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(4, 1), CPoint(9, 1)));
}

// A found match is selected without taking the column Up and Down aim at.
TEST_F(FindDialogModelTest, UpAndDownAfterAFoundMatchKeepTheKeyboardColumn) {
    Load("0123456789abc\r\nxy\r\nthe line below it\r\n");
    view.PlaceCursor(CPoint(10, 0));
    view.PlaceAnchor(CPoint(10, 0));
    view.CaretRight(false);  // column 11, by the keyboard
    CFindDialogModel model(view, last, &profile);
    model.Fields().findText = "xy";
    ASSERT_EQ(model.FindNext(), FindDialogDriver::Result::Found);
    EXPECT_EQ(view.CursorPos(), CPoint(2, 1));
    view.CaretDown(false);
    EXPECT_EQ(view.CursorPos(), CPoint(11, 2));
}

TEST_F(FindDialogModelTest, UpwardStepsBackMatchByMatch) {
    Load("ab ab ab");
    view.PlaceCursor(CPoint(8, 0));
    view.PlaceAnchor(CPoint(8, 0));
    std::vector<int> starts;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(FindFromCaret(view, "ab", SF_UPWARD));
        starts.push_back(Selection().first.x);
    }
    EXPECT_EQ(starts, (std::vector<int>{6, 3, 0, 6}));
}

TEST_F(FindDialogModelTest, ClosingKeepsTheFieldsForF3AndTheSettings) {
    Load("text");
    CFindDialogModel model(view, last, &profile);
    model.Fields() = {"needle", true, false, true};
    model.Finish();
    EXPECT_TRUE(last.Repeatable());
    EXPECT_EQ(last.text, "needle");
    EXPECT_EQ(last.flags, SF_MATCHCASE | SF_UPWARD);
    EXPECT_EQ(profile.GetString("Editor\\Find", "FindWhat", ""), "needle");
    EXPECT_EQ(profile.GetInt("Editor\\Find", "MatchCase", 0), 1);
    EXPECT_EQ(profile.GetInt("Editor\\Find", "WholeWord", 1), 0);

    // Closed with an empty field: nothing for F3 to repeat.
    CFindDialogModel empty(view, last, &profile);
    empty.Fields().findText.clear();
    EXPECT_EQ(empty.FindNext(), FindDialogDriver::Result::NotFound);
    empty.Finish();
    EXPECT_FALSE(last.Repeatable());
}

// The fields are Unicode; the search runs on the document's bytes. A character that
// windows-1252 has no byte for cannot be searched there, and the dialog says so.
TEST_F(FindDialogModelTest, FieldTextIsEncodedLikeTheDocument) {
    struct Case {
        std::string loaded;
        std::u16string field;
        bool encoded;
        std::string bytes;
    } cases[] = {
        {"x", u"\u00E9\u2713", true, "\xC3\xA9\xE2\x9C\x93"},
        {"\xE9", u"\u00E9\u20AC", true, "\xE9\x80"},
        {"\xE9", u"\u2713", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        Load(c.loaded);
        CFindDialogModel model(view, last, &profile);
        std::string bytes;
        EXPECT_EQ(model.EncodeText(c.field, bytes), c.encoded);
        if (!c.encoded) continue;
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(model.DecodeText(bytes), c.field);
    }
}

// The lines as they read, each on its own, searched one at a time.
class CopiedLines : public SearchLines {
public:
    explicit CopiedLines(const SearchLines& from) {
        for (int y = 0; y < from.LineCount(); ++y) lines.emplace_back(from.Line(y));
    }
    int LineCount() const override { return int(lines.size()); }
    std::string_view Line(int line) const override { return lines[std::size_t(line)]; }

private:
    std::vector<std::string> lines;
};

// A loaded text is searched in rows of lines about 64 KiB long, read where they lie, with an
// edited line apart. Every line here starts and ends with a match or a near miss in some
// case, so that each seam of the rows has both at its sides: what a row search finds is
// what searching line by line finds, with any case and with match case.
TEST_F(FindDialogModelTest, RowsOfALoadedTextFindWhatLineByLineSearchFinds) {
    std::mt19937 rng(64);
    const std::vector<std::string> ends = {"NeedLe", "needle", "NEEDLE",    "ne`dle",
                                           "nEEdL",  "n{edle", "needl\xc5", "_needle"};
    std::string text;
    while (text.size() < 300 * 1024) {
        text += ends[rng() % ends.size()];
        text += std::string(rng() % 300, "x. @`"[rng() % 5]);
        text += ends[rng() % ends.size()];
        text += "\r\n";
    }
    Load(text);
    int endLine = 0;
    int endChar = 0;
    ASSERT_TRUE(buffer.InsertString(nullptr, 700, 3, "needle", endLine, endChar));
    const ViewSearchLines rows(view);
    const CopiedLines lines(rows);
    const CPoint end(int(lines.Line(lines.LineCount() - 1).size()), lines.LineCount() - 1);
    for (const std::uint32_t flags :
         {0u, std::uint32_t(SF_MATCHCASE), std::uint32_t(SF_WHOLEWORD)}) {
        const TextMatcher matcher("needle", flags);
        const std::vector<CPoint> all = FindAllInRange(lines, matcher, CPoint(0, 0), end);
        EXPECT_GT(all.size(), 100u);
        EXPECT_EQ(FindAllInRange(rows, matcher, CPoint(0, 0), end), all) << "flags " << flags;
        for (int round = 0; round < 40; ++round) {
            const int y = int(rng() % std::size_t(lines.LineCount()));
            const CPoint start(int(rng() % (lines.Line(y).size() + 1)), y);
            CPoint want(-1, -1);
            CPoint got(-1, -1);
            ASSERT_TRUE(LocateText(lines, "NEEDLE", start, flags, true, want));
            ASSERT_TRUE(LocateText(rows, "NEEDLE", start, flags, true, got));
            EXPECT_EQ(got, want) << "from " << start.x << "," << start.y << " flags " << flags;
        }
    }
}

}  // namespace
}  // namespace testing_host
