// The Replace dialog's core: the walk through occurrences, the selection scope kept in
// step with the replacements, Replace All as one undo step, and what closing stores.
#include "editor/search/replace_dialog_model.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/edit/edit_view.h"
#include "editor/text/text_buffer.h"
#include "platform/memory_profile.h"
#include "support/recording_host.h"

namespace testing_host {
namespace {

using Result = ReplaceDialogDriver::Result;

// Drives the replace model against a real buffer and edit view, with a recording host and an
// in-memory profile standing in for the window and the settings. A test loads text, places the
// caret or selection and only then builds the model, because the model's starting scope comes from
// the selection it finds in the view. Set fills in the fields, the model's searches and
// replacements act through the view, and the results are read back as the view's selection and the
// buffer's whole text. Finish is called where the restored selection or the stored settings
// matter.
class ReplaceDialogModelTest : public ::testing::Test {
protected:
    RecordingHost host;
    CTextBuffer buffer;
    // Declared after the host it is built with and after the buffer it gets connected to, so it is
    // constructed after both and destroyed before them.
    CEditView view{host};
    MemoryProfile profile;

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
    // An empty selection at one point, which leaves the model without a selection scope.
    void Caret(CPoint at) { Select(at, at); }
    std::pair<CPoint, CPoint> Selection() {
        CPoint start, end;
        view.SelectionBounds(start, end);
        return {start, end};
    }
    std::string Text() const { return buffer.GetWholeText(); }
    static void Set(CReplaceDialogModel& model, std::string find, std::string replace) {
        model.Fields().findText = std::move(find);
        model.Fields().replaceText = std::move(replace);
    }
};

TEST_F(ReplaceDialogModelTest, WithoutASelectionTheWholeFileFromTheCaretWithoutWrapping) {
    Load("ab x ab\r\nab");
    Caret(CPoint(3, 0));
    CReplaceDialogModel model(view, &profile);
    EXPECT_FALSE(model.Fields().selectionAllowed);
    EXPECT_EQ(model.Fields().scope, ReplaceFields::WholeFile);
    Set(model, "ab", "Z");

    // The first press only selects; each further press replaces and selects the next.
    ASSERT_EQ(model.Replace(), Result::Found);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(5, 0), CPoint(7, 0)));
    EXPECT_EQ(Text(), "ab x ab\r\nab");
    ASSERT_EQ(model.Replace(), Result::Found);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(0, 1), CPoint(2, 1)));
    // The third press still replaces the selected match on the second line; the result only says
    // that nothing follows it, although the "ab" at the top remains.
    EXPECT_EQ(model.Replace(), Result::NotFound) << "no wrap before the message";
    EXPECT_EQ(Text(), "ab x Z\r\nZ");
    // After the message the search starts again from the top.
    ASSERT_EQ(model.FindNext(), Result::Found);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(0, 0), CPoint(2, 0)));

    CPoint caret;
    // Takes back only the last press: the second line is "ab" again while the first keeps its "Z".
    ASSERT_TRUE(buffer.Undo(caret));
    EXPECT_EQ(Text(), "ab x Z\r\nab") << "a single Replace is one undo step";
}

// Find Next moves on one character from the last match's start, not from its end, so "aa" in
// "aaaa" is found at 0, 1 and 2. The loop ends only because the search reports NotFound at the end
// of the text before starting over.
TEST_F(ReplaceDialogModelTest, FindNextFindsOverlappingOccurrences) {
    Load("aaaa");
    Caret(CPoint(0, 0));
    CReplaceDialogModel model(view, nullptr);
    Set(model, "aa", "");
    std::vector<int> starts;
    while (model.FindNext() == Result::Found) starts.push_back(Selection().first.x);
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 2}));
}

TEST_F(ReplaceDialogModelTest, ReplaceAllInTheWholeFileReachesAboveTheCaretAsOneUndoStep) {
    std::string text;
    for (int i = 0; i < 700; ++i) text += "<b>x</B> b\r\n";
    Load(text);
    Caret(CPoint(0, 500));
    CReplaceDialogModel model(view, nullptr);
    model.Fields().wholeWord = true;
    Set(model, "b", "strong");
    EXPECT_EQ(model.ReplaceAll(), 2100);
    std::string replaced;
    for (int i = 0; i < 700; ++i) replaced += "<strong>x</strong> strong\r\n";
    EXPECT_EQ(Text(), replaced);
    EXPECT_TRUE(buffer.IsTextModified());

    CPoint caret;
    ASSERT_TRUE(buffer.Undo(caret));
    EXPECT_EQ(Text(), text) << "one Undo brings back the text before";
    // The single step was the only one, so undoing it also returns the buffer to its unmodified
    // state.
    EXPECT_FALSE(buffer.IsTextModified());
    EXPECT_FALSE(buffer.CanUndo());
    ASSERT_TRUE(buffer.Redo(caret));
    EXPECT_EQ(Text(), replaced);
}

TEST_F(ReplaceDialogModelTest, TheSelectionScopeTakesOnlyWhatLiesWhollyInsideAndFollowsTheText) {
    Load("xab ab ab\r\nab abX");
    // From inside the first line's first "ab" to the middle of the last "ab".
    Select(CPoint(1, 0), CPoint(4, 1));
    CReplaceDialogModel model(view, &profile);
    EXPECT_TRUE(model.Fields().selectionAllowed);
    EXPECT_EQ(model.Fields().scope, ReplaceFields::Selection);
    Set(model, "ab", "abab");
    // The four are at columns 1, 4 and 7 of the first line and column 0 of the second. The last
    // "ab" spans columns 3 to 5 there, and the selection ends at 4.
    EXPECT_EQ(model.ReplaceAll(), 4);
    EXPECT_EQ(Text(), "xabab abab abab\r\nabab abX") << "the straddling match stays";
    model.Finish();
    // The end moves from column 4 to 6 because one replacement before it on that line added two
    // characters. Growth on the first line doesn't shift it, and the start stays at 1 as nothing
    // before it changed.
    EXPECT_EQ(Selection(), std::make_pair(CPoint(1, 0), CPoint(6, 1)))
        << "the selection covers the same text with its replacements";
}

TEST_F(ReplaceDialogModelTest, AGrowingReplacementAtTheSelectionEndKeepsTheNextInRange) {
    Load("ab ab ab");
    Select(CPoint(0, 0), CPoint(5, 0));
    CReplaceDialogModel model(view, nullptr);
    Set(model, "ab", "abab");  // holds the searched text: each search starts after it
    ASSERT_EQ(model.Replace(), Result::Found);
    // Replacing the first "ab" moves the range end from 5 to 7. The next match now ends exactly at
    // 7, so with the old end it would have been refused.
    ASSERT_EQ(model.Replace(), Result::Found);
    EXPECT_EQ(Selection(), std::make_pair(CPoint(5, 0), CPoint(7, 0)));
    EXPECT_EQ(model.Replace(), Result::NotFound);
    EXPECT_EQ(Text(), "abab abab ab");
    model.Finish();
    // Two replacements of two extra characters each take the end from 5 to 9; the last "ab", at
    // column 10, was outside throughout.
    EXPECT_EQ(Selection(), std::make_pair(CPoint(0, 0), CPoint(9, 0)));
}

// An empty search text, or a line break or NUL in either field, stops every action. A bad
// replacement blocks even Find Next, though "a" is there to be found. The NUL case passes an
// explicit length, since a plain literal would be cut at the NUL.
TEST_F(ReplaceDialogModelTest, BadFieldsNeitherSearchNorChange) {
    Load("a\r\nb");
    Caret(CPoint(0, 0));
    CReplaceDialogModel model(view, nullptr);
    for (const auto& [find, replace] : std::vector<std::pair<std::string, std::string>>{
             {"", "x"}, {"", ""}, {"a\n", "x"}, {"a", "x\r"}, {"a", std::string("x\0", 2)}}) {
        SCOPED_TRACE(find + "|" + replace);
        Set(model, find, replace);
        EXPECT_EQ(model.FindNext(), Result::NotFound);
        EXPECT_EQ(model.Replace(), Result::NotFound);
        EXPECT_EQ(model.ReplaceAll(), 0);
        EXPECT_EQ(Text(), "a\r\nb");
    }
}

TEST_F(ReplaceDialogModelTest, ClosingStoresTheFieldsWhicheverWayAndTheyComeBack) {
    Load("text");
    {
        CReplaceDialogModel model(view, &profile);
        model.Fields().matchCase = true;
        Set(model, "new find", "with");
        model.Finish();
    }
    EXPECT_EQ(profile.GetString("Editor\\Replace", "FindWhat", ""), "new find");
    EXPECT_EQ(profile.GetString("Editor\\Replace", "ReplaceWith", ""), "with");
    EXPECT_EQ(profile.GetInt("Editor\\Replace", "MatchCase", 0), 1);
    // The default of 1 differs from the expected 0, so this passes only if the unticked option was
    // really written.
    EXPECT_EQ(profile.GetInt("Editor\\Replace", "WholeWord", 1), 0);
    CReplaceDialogModel again(view, &profile);
    EXPECT_EQ(again.Fields().findText, "new find");
    EXPECT_EQ(again.Fields().replaceText, "with");
    EXPECT_TRUE(again.Fields().matchCase);
}

// Replace All against a plain string model: every line replaced left to right, without
// overlaps, ignoring case; undo and redo give back each text exactly.
TEST_F(ReplaceDialogModelTest, ReplaceAllMatchesAStringModelAndUndoesExactly) {
    // A fixed seed makes every run go through the same 300 rounds.
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::string letters = "aAb ";
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines(std::size_t(1 + pick(4)));
        for (auto& line : lines)
            for (int i = pick(12); i > 0; --i) line += letters[std::size_t(pick(4))];
        std::string find, replace;
        // The search text is one or two lower-case letters, which lets the model below fold only
        // the line's side of each comparison.
        for (int i = 1 + pick(2); i > 0; --i) find += "ab"[pick(2)];
        // May be empty, making the replacement a deletion, or hold "a", which could match again if
        // replaced text were searched a second time.
        for (int i = pick(3); i > 0; --i) replace += "xa"[pick(2)];

        std::string original, expected;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const std::string& line = lines[l];
            std::string out;
            for (std::size_t x = 0; x < line.size();) {
                // A position too close to the line's end for the whole search text fails here,
                // which also keeps the comparison loop from reading past the line.
                bool match = x + find.size() <= line.size();
                for (std::size_t k = 0; match && k < find.size(); ++k)
                    match = std::tolower(line[x + k]) == find[k];
                if (match) {
                    out += replace;
                    // Steps over the whole match, so matches never overlap: "aaa" with "aa"
                    // replaced by "x" gives "xa".
                    x += find.size();
                } else {
                    out += line[x++];
                }
            }
            // Breaks go between lines only, so the text has no trailing break and a match can't
            // span two lines.
            original += (l ? "\r\n" : "") + line;
            expected += (l ? "\r\n" : "") + out;
        }
        SCOPED_TRACE(original + " | " + find + " -> " + replace);
        Load(original);
        // The caret's line is random and must make no difference to the result.
        Caret(CPoint(0, pick(int(lines.size()))));
        CReplaceDialogModel model(view, nullptr);
        Set(model, find, replace);
        model.ReplaceAll();
        ASSERT_EQ(Text(), expected);
        CPoint caret;
        // A round whose lines hold no match may leave nothing to undo.
        if (buffer.CanUndo()) {
            ASSERT_TRUE(buffer.Undo(caret));
            ASSERT_EQ(Text(), original);
            ASSERT_TRUE(buffer.Redo(caret));
            ASSERT_EQ(Text(), expected);
        }
    }
}

}  // namespace
}  // namespace testing_host
