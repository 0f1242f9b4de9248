// The editing view: typing, the editing commands, their undo steps and update rules,
// cut and paste, and moving text out by dragging.

#include "editor/edit/edit_view.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "commands/command_route.h"
#include "editor/text/text_buffer.h"
#include "res/accelerators.h"
#include "res/command_ids.h"
#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

using Lines = std::vector<std::string>;

// Positions in these tests are CPoint(x, y) with x the byte offset in the line and y the line,
// both from 0. SelStart() is the end nearer the text's beginning whichever way the selection was
// made: from {1, 1} back to {1, 0} it gives {1, 0}.
class EditProbe : public CEditView {
public:
    using CEditView::CEditView;
    using CEditView::overwriteMode;
    CPoint SelStart() const { return Selection().SelStart(); }
    CPoint SelEnd() const { return Selection().SelEnd(); }
};

// A host whose clipboard can refuse text.
class EditHost : public RecordingHost {
public:
    bool refuseClipboard = false;
    // A refusal still counts as a write attempt but leaves the stored clipboard as it was, so a
    // test can tell that nothing arrived.
    bool WriteClipboardText(std::u16string_view text) override {
        if (!refuseClipboard) return RecordingHost::WriteClipboardText(text);
        ++clipboardWrites;
        return false;
    }
};

class EditViewTest : public ::testing::Test {
protected:
    EditHost host;
    CTextBuffer buffer;
    // Declared last: it is built from host, and members are destroyed in reverse order, so the
    // view goes before the buffer it is connected to.
    EditProbe view{host};

    // A freshly opened document: the loaded text is the one undo step.
    void Load(const Lines& lines) {
        // Loading replaces the text and starts the undo history afresh, so one buffer can serve a
        // whole table of cases.
        buffer.LoadWholeText(nullptr, JoinLines(lines));
        view.OnCreate();
        view.ConnectBuffer(&buffer);
        view.OnSetFocus();
        // A case that ended in overwrite mode would otherwise pass the mode on to the next one.
        view.overwriteMode = false;
    }
    Lines Text() const {
        Lines out;
        for (int i = 0; i < buffer.LineCount(); ++i) out.emplace_back(buffer.Line(i));
        return out;
    }
    void Select(CPoint anchor, CPoint cursor) {
        // The cursor may lie before the anchor, which gives a backward selection; the order of the
        // two arguments is therefore part of a case.
        view.PlaceAnchor(anchor);
        view.PlaceCursor(cursor);
        view.SelectRange(anchor, cursor);
    }
    void Caret(CPoint p) { Select(p, p); }
    void Type(std::string_view keys) {
        // The cast matters where char is signed: the byte E9 would be widened to a huge number
        // instead of 0xE9. Each byte is sent as one character, so multi-byte UTF-8 text cannot be
        // typed this way.
        for (char c : keys) view.OnChar(static_cast<unsigned char>(c));
    }
    // Undoes one step and tells whether it brought back `lines`.
    ::testing::AssertionResult UndoGivesBack(const Lines& lines) {
        view.OnCommand(ID_EDIT_UNDO);
        if (Text() == lines) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "undo left something else";
    }
};

// A command on a selection (anchor, cursor) and what it leaves. Every case that
// changes the text must be one undo step.
struct CommandCase {
    const char* name;
    // A command id, or '\r' for the Enter key, which Run sends through OnChar because it arrives
    // as a character and not as a command.
    int command;
    bool overwrite;
    Lines before;
    CPoint anchor, cursor;
    Lines after;
    CPoint selStart, selEnd;  // the selection afterwards
    CPoint caret;
};

class EditCommandTest : public EditViewTest {
protected:
    // Reloads the text for each case, performs the command and compares the text, both selection
    // ends and the caret. When the text changed, one undo must bring back the old text and end at
    // position 0; a command recorded as two steps would fail one of these checks. Cases that leave
    // the text alone skip the undo.
    void Run(const std::vector<CommandCase>& cases) {
        for (const CommandCase& c : cases) {
            SCOPED_TRACE(c.name);
            Load(c.before);
            view.overwriteMode = c.overwrite;
            Select(c.anchor, c.cursor);
            if (c.command == '\r')
                view.OnChar(13);
            else
                view.OnCommand(c.command);
            EXPECT_EQ(Text(), c.after);
            EXPECT_EQ(view.SelStart(), c.selStart);
            EXPECT_EQ(view.SelEnd(), c.selEnd);
            EXPECT_EQ(view.CursorPos(), c.caret);
            if (c.after != c.before) {
                EXPECT_TRUE(UndoGivesBack(c.before));
                // ... and that was exactly one step: the load is no step at all.
                EXPECT_EQ(buffer.UndoPosition(), 0);
            }
        }
    }
};

// clang-format off
TEST_F(EditCommandTest, EnterSplitsLinesExceptInOverwriteModeBeforeTheLastLine) {
    const Lines three{"ab", "cd", "ef"};
    Run({
        {"overwrite, middle line: only moves", '\r', true, three, {1, 1}, {1, 1}, three,
         {0, 2}, {0, 2}, {0, 2}},
        {"overwrite, selection on a middle line: moves and drops it", '\r', true, three, {0, 0},
         {1, 1}, three, {0, 2}, {0, 2}, {0, 2}},
        {"overwrite, last line: breaks it", '\r', true, three, {1, 2}, {1, 2},
         {"ab", "cd", "e", "f"}, {0, 3}, {0, 3}, {0, 3}},
        {"insert mode", '\r', false, three, {1, 1}, {1, 1}, {"ab", "c", "d", "ef"}, {0, 2},
         {0, 2}, {0, 2}},
        {"insert mode over a selection, no indentation", '\r', false, {"  ab", "cd"}, {3, 0},
         {1, 1}, {"  a", "d"}, {0, 1}, {0, 1}, {0, 1}},
    });
}

TEST_F(EditCommandTest, DeleteAndBackspaceAtTheEnds) {
    const Lines two{"ab", "cd"};
    Run({
        {"delete at the end of the last line", ID_EDIT_DELETE, false, two, {2, 1}, {2, 1}, two,
         {2, 1}, {2, 1}, {2, 1}},
        {"delete at a line's end joins the next", ID_EDIT_DELETE, false, two, {2, 0}, {2, 0},
         {"abcd"}, {2, 0}, {2, 0}, {2, 0}},
        {"delete inside a line", ID_EDIT_DELETE, false, two, {0, 0}, {0, 0}, {"b", "cd"},
         {0, 0}, {0, 0}, {0, 0}},
        {"delete a backward selection", ID_EDIT_DELETE, false, two, {1, 1}, {1, 0}, {"ad"},
         {1, 0}, {1, 0}, {1, 0}},
        {"backspace at the very start", ID_EDIT_DELETE_BACK, false, two, {0, 0}, {0, 0}, two,
         {0, 0}, {0, 0}, {0, 0}},
        {"backspace at a line's start joins it up", ID_EDIT_DELETE_BACK, false, two, {0, 1},
         {0, 1}, {"abcd"}, {2, 0}, {2, 0}, {2, 0}},
        {"backspace takes a tab as one character", ID_EDIT_DELETE_BACK, false, {"a\tb"},
         {2, 0}, {2, 0}, {"ab"}, {1, 0}, {1, 0}, {1, 0}},
        {"backspace with a selection deletes it", ID_EDIT_DELETE_BACK, false, two, {1, 0},
         {1, 1}, {"ad"}, {1, 0}, {1, 0}, {1, 0}},
    });
}

// Ctrl+Delete and Ctrl+Backspace delete to where Ctrl+Right and Ctrl+Left go: "one" is
// 13..16 and "two" 18..21 of the first line.
TEST_F(EditCommandTest, WordDeletesGoAsFarAsTheWordMoves) {
    // Going back from 17, between the two blanks, removes 13..17: the word and one blank, while
    // the blank right of the caret stays. Going forward from 13 removes 13..18, the word with both
    // blanks after it. With 13..18 selected only the selection goes, and no further word is taken
    // with it.
    const Lines text{"<p class=\"a\">one  two", "three"};
    const int word = ID_EDIT_DELETE_WORD;
    const int back = ID_EDIT_DELETE_WORD_BACK;
    Run({
        {"back from a word's end", back, false, text, {21, 0}, {21, 0},
         {"<p class=\"a\">one  ", "three"}, {18, 0}, {18, 0}, {18, 0}},
        {"back from inside a word", back, false, text, {15, 0}, {15, 0},
         {"<p class=\"a\">e  two", "three"}, {13, 0}, {13, 0}, {13, 0}},
        {"back from blanks takes them and the word", back, false, text, {17, 0}, {17, 0},
         {"<p class=\"a\"> two", "three"}, {13, 0}, {13, 0}, {13, 0}},
        {"back at a line's start goes to the last word above", back, false, text, {0, 1},
         {0, 1}, {"<p class=\"a\">one  three"}, {18, 0}, {18, 0}, {18, 0}},
        {"back at the very start", back, false, text, {0, 0}, {0, 0}, text, {0, 0}, {0, 0},
         {0, 0}},
        {"forward from a word's start", word, false, text, {13, 0}, {13, 0},
         {"<p class=\"a\">two", "three"}, {13, 0}, {13, 0}, {13, 0}},
        {"forward at the very end", word, false, text, {5, 1}, {5, 1}, text, {5, 1}, {5, 1},
         {5, 1}},
        {"a selection goes as Delete takes it", back, false, text, {13, 0}, {18, 0},
         {"<p class=\"a\">two", "three"}, {13, 0}, {13, 0}, {13, 0}},
    });
}

// é is 2 bytes, € 3, 😀 4 (wide), 中 3 (wide): each goes whole.
TEST_F(EditCommandTest, DeleteAndBackspaceTakeWholeCharacters) {
    // The characters start at these byte offsets: a 0, é 1, € 3, 😀 6, 中 10, and the end is 13.
    // Delete at 6 therefore takes 6..10, and Backspace at 13 goes back to 10. A continuation byte
    // with no lead byte before it counts as a character of its own, so Backspace at 2 removes only
    // A9 and keeps the a.
    const Lines text{"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE4\xB8\xAD"};
    const int del = ID_EDIT_DELETE;
    const int back = ID_EDIT_DELETE_BACK;
    Run({
        {"delete 2 bytes", del, false, text, {1, 0}, {1, 0},
         {"a\xE2\x82\xAC\xF0\x9F\x98\x80\xE4\xB8\xAD"}, {1, 0}, {1, 0}, {1, 0}},
        {"delete 3 bytes", del, false, text, {3, 0}, {3, 0},
         {"a\xC3\xA9\xF0\x9F\x98\x80\xE4\xB8\xAD"}, {3, 0}, {3, 0}, {3, 0}},
        {"delete 4 bytes", del, false, text, {6, 0}, {6, 0},
         {"a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"}, {6, 0}, {6, 0}, {6, 0}},
        {"backspace 2 bytes", back, false, text, {3, 0}, {3, 0},
         {"a\xE2\x82\xAC\xF0\x9F\x98\x80\xE4\xB8\xAD"}, {1, 0}, {1, 0}, {1, 0}},
        {"backspace 4 bytes", back, false, text, {10, 0}, {10, 0},
         {"a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"}, {6, 0}, {6, 0}, {6, 0}},
        {"backspace a wide character at the end", back, false, text, {13, 0}, {13, 0},
         {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}, {10, 0}, {10, 0}, {10, 0}},
        {"backspace a lone continuation byte", back, false, {"a\xA9"}, {2, 0}, {2, 0}, {"a"},
         {1, 0}, {1, 0}, {1, 0}},
    });
}

TEST_F(EditCommandTest, BlockTabIndentsTheSelectedLines) {
    const Lines six{"line0", "line1", "line2", "line3", "line4", "line5"};
    Run({
        {"ending at a line's start leaves that line", ID_EDIT_TAB, false, six, {3, 2}, {0, 5},
         {"line0", "line1", "\tline2", "\tline3", "\tline4", "line5"}, {0, 2}, {0, 5}, {0, 5}},
        {"ending inside the last line takes all of it", ID_EDIT_TAB, false, six, {1, 3},
         {2, 5}, {"line0", "line1", "line2", "\tline3", "\tline4", "\tline5"}, {0, 3}, {6, 5},
         {6, 5}},
        {"ending inside another line takes its break", ID_EDIT_TAB, false, six, {2, 0}, {2, 1},
         {"\tline0", "\tline1", "line2", "line3", "line4", "line5"}, {0, 0}, {0, 2}, {0, 2}},
        {"a backward selection widens the same way", ID_EDIT_TAB, false, six, {0, 5}, {3, 2},
         {"line0", "line1", "\tline2", "\tline3", "\tline4", "line5"}, {0, 2}, {0, 5}, {0, 5}},
    });
}

TEST_F(EditCommandTest, BlockUntabRemovesOneIndentPerLine) {
    // Tab stops lie every four columns. "  \tA" and "   \tE" lose their blanks and the tab, which
    // together fill one indent. "     B" loses four of its five blanks, and "    \tD" loses its
    // four blanks but keeps the tab. The empty line and "F" stay as they are. Even with nothing to
    // remove, the selection is widened to whole lines.
    const Lines block{"  \tA", "     B", "\t\tC", "", "    \tD", "   \tE", "F"};
    Run({
        {"whole block", ID_EDIT_UNTAB, false, block, {2, 0}, {1, 6},
         {"A", " B", "\tC", "", "\tD", "E", "F"}, {0, 0}, {1, 6}, {1, 6}},
        {"nothing to remove", ID_EDIT_UNTAB, false, {"ab", "cd"}, {1, 0}, {1, 1}, {"ab", "cd"},
         {0, 0}, {2, 1}, {2, 1}},
    });
}

TEST_F(EditCommandTest, TabWithoutABlock) {
    // Overwrite mode moves the caret and keeps the text: from column 1 to the stop at 4. In
    // "a\tbcdef" the tab ends at column 4, which is byte offset 2, so the caret goes there. From 5
    // in "abcdef" the next stop would be 8, past the end, so it halts at 6. With the caret already
    // at the end, Tab inserts.
    Run({
        {"inserts one tab character", ID_EDIT_TAB, false, {"abc"}, {1, 0}, {1, 0}, {"a\tbc"},
         {2, 0}, {2, 0}, {2, 0}},
        {"replaces a selection on one line", ID_EDIT_TAB, false, {"abcd"}, {1, 0}, {3, 0},
         {"a\td"}, {2, 0}, {2, 0}, {2, 0}},
        {"overwrite mode moves to the next tab stop", ID_EDIT_TAB, true, {"abcdefgh"}, {1, 0},
         {1, 0}, {"abcdefgh"}, {4, 0}, {4, 0}, {4, 0}},
        {"overwrite mode stops right after a tab", ID_EDIT_TAB, true, {"a\tbcdef"}, {0, 0},
         {0, 0}, {"a\tbcdef"}, {2, 0}, {2, 0}, {2, 0}},
        {"overwrite mode stops at the line's end", ID_EDIT_TAB, true, {"abcdef"}, {5, 0},
         {5, 0}, {"abcdef"}, {6, 0}, {6, 0}, {6, 0}},
        {"overwrite mode at the line's end inserts", ID_EDIT_TAB, true, {"ab"}, {2, 0}, {2, 0},
         {"ab\t"}, {3, 0}, {3, 0}, {3, 0}},
    });
}

TEST_F(EditCommandTest, UntabWithoutABlockMovesToThePreviousTabStop) {
    // The stop is found in columns and turned back into a byte offset. In "\t\tx" offset 2 is
    // column 8, the stop before it is 4, and that is offset 1. In "ab\tcd" offset 4 is column 5,
    // so the caret goes to column 4, which is offset 3, right behind the tab.
    Run({
        {"column 8 to 4", ID_EDIT_UNTAB, false, {"abcdefghij"}, {8, 0}, {8, 0}, {"abcdefghij"},
         {4, 0}, {4, 0}, {4, 0}},
        {"column 6 to 4", ID_EDIT_UNTAB, false, {"abcdefghij"}, {6, 0}, {6, 0}, {"abcdefghij"},
         {4, 0}, {4, 0}, {4, 0}},
        {"column 0 stays", ID_EDIT_UNTAB, false, {"abc"}, {0, 0}, {0, 0}, {"abc"}, {0, 0},
         {0, 0}, {0, 0}},
        {"across tabs", ID_EDIT_UNTAB, false, {"\t\tx"}, {2, 0}, {2, 0}, {"\t\tx"}, {1, 0},
         {1, 0}, {1, 0}},
        {"inside a tab's width", ID_EDIT_UNTAB, false, {"ab\tcd"}, {4, 0}, {4, 0}, {"ab\tcd"},
         {3, 0}, {3, 0}, {3, 0}},
    });
}
// clang-format on

TEST_F(EditViewTest, ABlockIndentUpdatesTheHorizontalBarOnce) {
    Load({"a", "b", "c", "d"});
    Select({0, 0}, {1, 3});
    // Only the sets made by the command count, so whatever loading did to the bar is cleared
    // first.
    host.horzSets = 0;
    view.OnCommand(ID_EDIT_TAB);
    EXPECT_EQ(host.horzSets, 1);
    EXPECT_EQ(host.horz.max, 4);  // the widest line is now a tab and a letter: 5 columns
    // The bar is free again: the next change of the widest line updates it.
    int endLine, endChar;
    buffer.InsertString(nullptr, 0, 0, std::string(50, 'w'), endLine, endChar);
    EXPECT_EQ(host.horzSets, 2);
}

TEST_F(EditViewTest, TypingInOverwriteMode) {
    // At the end there is no character to replace, so the X is added. With "bc" selected the
    // selection is what gets replaced, and the d after it stays. Taking the old text out and
    // putting the X in must be one undo step.
    struct Case {
        const char* name;
        CPoint anchor, cursor;
        Lines after;
        CPoint caret;
    } cases[] = {
        {"inside a line replaces one character", {1, 0}, {1, 0}, {"aXcdef"}, {2, 0}},
        {"at the end appends", {6, 0}, {6, 0}, {"abcdefX"}, {7, 0}},
        {"over a selection replaces only the selection", {1, 0}, {3, 0}, {"aXdef"}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"abcdef"});
        view.overwriteMode = true;
        Select(c.anchor, c.cursor);
        Type("X");
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(view.CursorPos(), c.caret);
        EXPECT_TRUE(UndoGivesBack({"abcdef"}));
    }
}

TEST_F(EditViewTest, ControlCharactersAreNotTyped) {
    Load({"ab"});
    Caret({1, 0});
    // 13 is left out because OnChar(13) is Enter and splits the line; 9 is in the list because the
    // Tab key works through ID_EDIT_TAB.
    for (unsigned c : {0u, 8u, 9u, 10u, 27u, 31u}) view.OnChar(c);
    EXPECT_EQ(Text(), Lines({"ab"}));
    view.OnChar(0xE9);  // a character above 127 is typed like any other
    // The literal is split after A9: a hex escape takes every hex digit that follows, and the
    // letter b is one.
    EXPECT_EQ(Text(), Lines({"a\xC3\xA9"
                             "b"}));
}

// A typed character is written in the document's encoding; windows-1252 has no byte
// for some, which become character references.
TEST_F(EditViewTest, TypedCharactersAreEncodedLikeTheDocument) {
    struct Case {
        TextEncoding encoding;
        char32_t typed;
        std::string inserted;
    } cases[] = {
        {TextEncoding::Utf8, U'\u00E9', "\xC3\xA9"},
        {TextEncoding::Windows1252, U'\u00E9', "\xE9"},
        {TextEncoding::Utf8, U'\u2713', "\xE2\x9C\x93"},
        {TextEncoding::Windows1252, U'\u2713', "&#x2713;"},
        {TextEncoding::Utf8, U'\U0001F600', "\xF0\x9F\x98\x80"},
        {TextEncoding::Windows1252, U'\U0001F600', "&#x1F600;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inserted);
        Load({"ab"});
        // This must follow Load, because loading picks the encoding from the text and would
        // replace the one chosen here.
        buffer.SetEncoding(c.encoding);
        Caret({1, 0});
        view.OnChar(c.typed);
        EXPECT_EQ(Text(), Lines({"a" + c.inserted + "b"}));
        // The caret moves by the bytes written: the reference "&#x2713;" is eight bytes long, so
        // the caret ends at 1 + 8 = 9, while é in windows-1252 gives 2.
        EXPECT_EQ(view.CursorPos(), CPoint(1 + int(c.inserted.size()), 0));
    }
}

TEST_F(EditViewTest, OverwriteReplacesAWholeCharacter) {
    Load({"a\xE4\xB8\xAD\xC3\xA9"});
    view.overwriteMode = true;
    Caret({1, 0});
    // The three bytes of 中 make way for the two of é, and the caret goes to 3, the start of the
    // next character, where x then replaces the second é whole.
    view.OnChar(U'\u00E9');
    EXPECT_EQ(Text(), Lines({"a\xC3\xA9\xC3\xA9"}));
    Type("x");
    EXPECT_EQ(Text(), Lines({"a\xC3\xA9x"}));
}

TEST_F(EditViewTest, PasteEncodesLikeTheDocumentAndWritesItsBreaks) {
    host.clipboard = "\xC3\xA9\r\n\xE2\x9C\x93\rz\nq";  // é CR LF ✓ CR z LF q
    struct Case {
        std::string loaded;
        Lines after;
        LineBreak breaks;
    } cases[] = {
        {"x\ny", {"\xC3\xA9", "\xE2\x9C\x93", "z", "qx", "y"}, LineBreak::Lf},
        {"\xE9\r\ny", {"\xE9\xE9", "&#x2713;", "z", "q", "y"}, LineBreak::CrLf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        // The raw text is loaded without the fixture's Load because its bytes and breaks decide
        // the result: E9 alone is not valid UTF-8, so the second document is windows-1252, and its
        // break makes it CR LF.
        buffer.LoadWholeText(nullptr, c.loaded);
        view.OnCreate();
        view.ConnectBuffer(&buffer);
        // The first case pastes before the x, so the last pasted piece joins it as "qx". The
        // second pastes behind the E9, so the first piece joins that byte and q stands alone
        // before the existing break.
        Caret({c.loaded[0] == 'x' ? 0 : 1, 0});
        view.OnCommand(ID_EDIT_PASTE);
        EXPECT_EQ(Text(), c.after);
        for (int line = 0; line < 4; ++line) EXPECT_EQ(buffer.LineBreakAt(line), c.breaks);
    }
}

TEST_F(EditViewTest, PasteOfTextWithANulIsRefusedWithAMessage) {
    Load({"abcd"});
    Select({1, 0}, {3, 0});
    // The length is given because a string built from the literal alone would stop at the NUL and
    // hold just "x".
    host.clipboard = std::string("x\0y", 3);
    view.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Text(), Lines({"abcd"}));
    // The refusal comes before the selection is deleted, so the selection is still there and no
    // undo step exists.
    EXPECT_EQ(view.SelEnd(), CPoint(3, 0));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(buffer.CanUndo());
}

// Typing, then undoing step by step.
TEST_F(EditViewTest, TypingJoinsTheStepBeforeItUnlessItIsASpace) {
    // In the second case the x is a step, the space begins another, and y and z join it, so the
    // first undo gives "abcx" and the second "abc". Letters also join a Delete or an Enter just
    // before them, and one undo then takes both back.
    struct Case {
        const char* name;
        Lines before;
        CPoint caret;
        std::vector<int> actions;   // characters, or commands above 255
        std::vector<Lines> undone;  // the text after each undo, oldest last
    } cases[] = {
        {"the first letter after a load is its own step", {"abc"}, {3, 0}, {'q'}, {{"abc"}}},
        {"letters after a space are one step with it",
         {"abc"},
         {3, 0},
         {'x', ' ', 'y', 'z'},
         {{"abcx"}, {"abc"}}},
        {"letters after Delete join the Delete",
         {"abcd"},
         {0, 0},
         {ID_EDIT_DELETE, 'X', 'Y'},
         {{"abcd"}}},
        {"letters after Enter join the Enter", {"ab"}, {1, 0}, {'\r', 'x', 'y'}, {{"ab"}}},
        {"a space after letters starts a step", {""}, {0, 0}, {'a', 'b', ' ', 'c'}, {{"ab"}, {""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.before);
        Caret(c.caret);
        for (int a : c.actions) {
            if (a > 255)
                view.OnCommand(a);
            else
                view.OnChar(unsigned(a));
        }
        for (const Lines& expected : c.undone) {
            bool enabled = false;
            ASSERT_TRUE(view.OnUpdateCommand(ID_EDIT_UNDO, enabled));
            ASSERT_TRUE(enabled);
            EXPECT_TRUE(UndoGivesBack(expected));
        }
        // Set to true beforehand, so the check passes only if the rule itself writes false once
        // the steps are used up.
        bool enabled = true;
        view.OnUpdateCommand(ID_EDIT_UNDO, enabled);
        EXPECT_FALSE(enabled);
    }
}

TEST_F(EditViewTest, UndoAndRedoPutTheCaretWhereTheChangeWas) {
    Load({"abc", "def"});
    Caret({1, 1});
    Type("XY");
    // The caret is moved away first, so undo and redo have to bring it back themselves: to {1, 1}
    // where the typing began, and to {3, 1} behind the two restored letters.
    Caret({0, 0});
    view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(view.CursorPos(), CPoint(1, 1));
    EXPECT_FALSE(view.HasSelection());
    view.OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(Text(), Lines({"abc", "dXYef"}));
    EXPECT_EQ(view.CursorPos(), CPoint(3, 1));
}

TEST_F(EditViewTest, PasteOfSeveralLinesIsOneStepWithTheReplacedSelection) {
    Load({"hello world"});
    Select({6, 0}, {11, 0});
    // CR LF counts as one break, so these are four lines and the caret ends at {4, 3}, behind
    // "four". If deleting "world" were a step of its own, the first undo would give "hello " and
    // not the old text.
    host.clipboard = "one\r\ntwo\rthree\nfour";
    view.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Text(), Lines({"hello one", "two", "three", "four"}));
    EXPECT_EQ(view.CursorPos(), CPoint(4, 3));
    EXPECT_FALSE(view.HasSelection());
    EXPECT_TRUE(UndoGivesBack({"hello world"}));
    EXPECT_EQ(buffer.UndoPosition(), 0);
}

TEST_F(EditViewTest, PasteWithAnEmptyClipboardOnlyDeletesTheSelection) {
    Load({"abcd"});
    Select({1, 0}, {3, 0});
    // OnCommand does not ask the update rule first, so the selection goes although there is
    // nothing to insert. The Ctrl+V key does ask and leaves the selection alone, as
    // KeysRunTheirCommandsOnlyWhenEnabled shows.
    view.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Text(), Lines({"ad"}));
}

TEST_F(EditViewTest, CutCopiesAndDeletesEvenWhenTheClipboardRefuses) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "accepted");
        Load({"abc", "def"});
        // The accepted round leaves text in the clipboard; the refused round must start without
        // any, or the check for an empty clipboard would fail.
        host.clipboard.reset();
        host.refuseClipboard = refuse;
        Select({2, 1}, {1, 0});
        view.OnCommand(ID_EDIT_CUT);
        EXPECT_EQ(Text(), Lines({"af"}));
        EXPECT_EQ(view.CursorPos(), CPoint(1, 0));
        if (refuse)
            EXPECT_FALSE(host.clipboard.has_value());
        else
            EXPECT_EQ(host.clipboard, "bc\nde");
        EXPECT_TRUE(UndoGivesBack({"abc", "def"}));
    }
}

TEST_F(EditViewTest, UpdateRules) {
    Load({"abc"});
    auto state = [&](int id) {
        bool enabled = false;
        // The return value says whether the view has a rule for the command at all; whether the
        // command is enabled comes back through the reference.
        EXPECT_TRUE(view.OnUpdateCommand(id, enabled)) << id;
        return enabled;
    };
    EXPECT_FALSE(state(ID_EDIT_CUT));
    EXPECT_FALSE(state(ID_EDIT_PASTE));
    EXPECT_FALSE(state(ID_EDIT_UNDO));  // a loaded text is no step to undo
    EXPECT_FALSE(state(ID_EDIT_REDO));
    EXPECT_TRUE(state(ID_EDIT_SWITCH_OVRMODE));
    Select({0, 0}, {1, 0});
    host.clipboard = "x";
    EXPECT_TRUE(state(ID_EDIT_CUT));
    EXPECT_TRUE(state(ID_EDIT_PASTE));
    view.OnChar('X');
    EXPECT_TRUE(state(ID_EDIT_UNDO));
    view.OnCommand(ID_EDIT_UNDO);
    EXPECT_FALSE(state(ID_EDIT_UNDO));
    EXPECT_TRUE(state(ID_EDIT_REDO));
    EXPECT_FALSE(state(ID_EDIT_COPY));  // the text view's rules still answer

    bool checked = true;
    ASSERT_TRUE(view.OnUpdateCommandCheck(ID_EDIT_SWITCH_OVRMODE, checked));
    EXPECT_FALSE(checked);
    view.OnCommand(ID_EDIT_SWITCH_OVRMODE);
    view.OnUpdateCommandCheck(ID_EDIT_SWITCH_OVRMODE, checked);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(view.OnUpdateCommandCheck(ID_EDIT_CUT, checked));
}

TEST_F(EditViewTest, TheRouteTakesTheViewsTableFirst) {
    Load({"abcd"});
    // A window behind the view that has its own Cut, always enabled, and a Save.
    CCommandTarget frame;
    // Records what reached the frame. Cut and the overwrite switch must not appear here although
    // the frame could run them, because the view comes first on the route.
    std::vector<int> frameRan;
    for (int id : {int(ID_EDIT_CUT), int(ID_EDIT_SWITCH_OVRMODE), int(ID_FILE_SAVE)}) {
        frame.Handle(id, [&frameRan, id] { frameRan.push_back(id); });
        frame.Update(id, [](CmdUI& ui) { ui.Enable(); });
    }
    const CommandRoute route({&view.Commands(), &frame});

    // Nothing selected: the view's rule disables Cut, and the frame's is never asked.
    EXPECT_FALSE(route.Query(ID_EDIT_CUT).enabled);
    EXPECT_FALSE(route.Execute(ID_EDIT_CUT));
    Select({1, 0}, {3, 0});
    EXPECT_TRUE(route.Execute(ID_EDIT_CUT));
    EXPECT_EQ(Text(), Lines({"ad"}));

    // Overwrite mode shows its check mark; other commands show none.
    CmdUI mode = route.Query(ID_EDIT_SWITCH_OVRMODE);
    EXPECT_TRUE(mode.enabled);
    EXPECT_TRUE(mode.checkSet);
    EXPECT_FALSE(mode.checked);
    EXPECT_TRUE(route.Execute(ID_EDIT_SWITCH_OVRMODE));
    EXPECT_TRUE(route.Query(ID_EDIT_SWITCH_OVRMODE).checked);
    EXPECT_TRUE(view.IsOverwriteMode());
    EXPECT_FALSE(route.Query(ID_EDIT_UNDO).checkSet);

    EXPECT_TRUE(route.Execute(ID_FILE_SAVE)) << "what the view lacks goes on along the route";
    EXPECT_EQ(frameRan, std::vector<int>{ID_FILE_SAVE});
}

TEST_F(EditViewTest, KeysRunTheirCommandsOnlyWhenEnabled) {
    Load({"abcd"});
    Select({1, 0}, {3, 0});
    // Ctrl+V with nothing to paste: the selection must survive.
    EXPECT_TRUE(view.PreTranslateKey('V', ACC_CTRL));
    EXPECT_EQ(Text(), Lines({"abcd"}));
    // Ctrl+Shift+F2 is a key of the view that does nothing.
    Caret({2, 0});
    EXPECT_TRUE(view.PreTranslateKey(VK_F2, ACC_CTRL | ACC_SHIFT));
    EXPECT_EQ(Text(), Lines({"abcd"}));
    EXPECT_EQ(view.CursorPos(), CPoint(2, 0));
    // The plain keys reach the editing commands.
    EXPECT_TRUE(view.PreTranslateKey(VK_BACK, 0));
    EXPECT_TRUE(view.PreTranslateKey(VK_INSERT, 0));
    EXPECT_TRUE(view.overwriteMode);
    EXPECT_EQ(Text(), Lines({"acd"}));
}

TEST_F(EditViewTest, NothingChangesAReadOnlyBuffer) {
    const int commands[] = {ID_EDIT_DELETE, ID_EDIT_DELETE_BACK, ID_EDIT_TAB, ID_EDIT_UNTAB,
                            ID_EDIT_CUT,    ID_EDIT_PASTE,       '\r',        'x'};
    for (int command : commands) {
        SCOPED_TRACE(command);
        Load({"ab", "cd"});
        buffer.SetReadOnly(true);
        host.clipboard = "x";
        // A selection across both lines gives Delete, Cut, a block Tab and typing something to
        // change, so an unchanged text shows that the buffer's state stopped them.
        Select({1, 0}, {1, 1});
        if (command < 256)
            view.OnChar(unsigned(command));
        else
            view.OnCommand(command);
        EXPECT_EQ(Text(), Lines({"ab", "cd"}));
        EXPECT_EQ(buffer.UndoPosition(), 0);
        EXPECT_FALSE(view.QueryEditable());
    }
}

TEST_F(EditViewTest, WithoutABufferTypingAndCommandsDoNothing) {
    view.OnCreate();
    EXPECT_FALSE(view.QueryEditable());
    Type("a\r");
    // The commands still report true: they belong to the view even when there is no text for them
    // to work on.
    for (int id : {ID_EDIT_DELETE, ID_EDIT_DELETE_BACK, ID_EDIT_TAB, ID_EDIT_UNTAB, ID_EDIT_CUT,
                   ID_EDIT_PASTE, ID_EDIT_UNDO, ID_EDIT_REDO})
        EXPECT_TRUE(view.OnCommand(id));
    // A buffer that was never initialised has no line to edit.
    view.ConnectBuffer(&buffer);
    EXPECT_FALSE(view.QueryEditable());
    Type("a\r");
    EXPECT_EQ(buffer.LineCount(), 0);
}

TEST_F(EditViewTest, TypingIsIgnoredWhileAMouseButtonIsDown) {
    Load({"abc"});
    // Text begins at x 20 and a column is 8 wide, so x 29 falls just inside the b and the press
    // puts the caret at offset 1. That is why the z typed later lands between a and b.
    CPoint atB(20 + 8 + 1, 4);
    view.OnLButtonDown(atB);
    Type("x\r");
    EXPECT_EQ(Text(), Lines({"abc"}));
    view.OnLButtonUp(atB);
    view.OnRButtonDown(atB);
    Type("y");
    EXPECT_EQ(Text(), Lines({"abc"}));
    view.OnRButtonUp(atB);
    Type("z");
    EXPECT_EQ(Text(), Lines({"azbc"}));

    // Losing the focus forgets a release that will never come.
    view.OnLButtonDown(atB);
    view.OnKillFocus();
    view.OnSetFocus();
    Type("w");
    EXPECT_EQ(Text(), Lines({"awzbc"}));
}

TEST_F(EditViewTest, TypingWorksAgainAfterADragOut) {
    Load({"abcdef"});
    Select({1, 0}, {4, 0});
    CPoint inside(20 + 2 * 8 + 1, 4);
    view.OnLButtonDown(inside);
    // No OnLButtonUp follows the drag, so the view has to forget the pressed button itself;
    // otherwise the typing below would be ignored.
    view.OnMouseMove(CPoint(inside.x + 30, inside.y));  // the drag runs and ends here
    ASSERT_EQ(host.drags.size(), 1u);
    Caret({0, 0});
    Type("x");
    EXPECT_EQ(Text(), Lines({"xabcdef"}));
}

TEST_F(EditViewTest, DraggingOutOffersMoveAndAMoveDeletesAsOneStep) {
    struct Case {
        int effect;
        Lines after;
    } cases[] = {
        {DROPEFFECT_MOVE, {"abf"}},
        {DROPEFFECT_COPY, {"abc", "def"}},
        {DROPEFFECT_NONE, {"abc", "def"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        Load({"abc", "def"});
        // The host lives through the whole table, and entry 0 below must be this case's own drag.
        host.drags.clear();
        host.dragEffect = c.effect;
        Select({2, 0}, {2, 1});
        // x 37 falls on the c at offset 2, inside the selection; a press there followed by a move
        // drags the text and does not start a new selection.
        view.OnLButtonDown(CPoint(20 + 2 * 8 + 1, 4));
        view.OnMouseMove(CPoint(200, 100));
        ASSERT_EQ(host.drags.size(), 1u);
        EXPECT_EQ(host.drags[0].first, "c\nde");
        EXPECT_EQ(host.drags[0].second, DROPEFFECT_COPY | DROPEFFECT_MOVE);
        EXPECT_EQ(Text(), c.after);
        if (c.effect == DROPEFFECT_MOVE) {
            // No undo group may stay open after the move's deletion, or later edits would join the
            // same step.
            EXPECT_FALSE(buffer.IsInUndoGroup());
            EXPECT_TRUE(UndoGivesBack({"abc", "def"}));
            EXPECT_EQ(buffer.UndoPosition(), 0);
        }
    }
}

TEST_F(EditViewTest, OtherViewsOfTheBufferFollowAnEdit) {
    Load({"abc"});
    EditProbe other(host);
    other.OnCreate();
    other.ConnectBuffer(&buffer);
    // The edit is made in view, not in other. The new break before "abc" pushes the text down a
    // line, and the caret of other must stay with its character, from {2, 0} to {2, 1}.
    other.PlaceCursor(CPoint(2, 0));
    Caret({0, 0});
    view.OnChar(13);
    EXPECT_EQ(other.CursorPos(), CPoint(2, 1));
}

}  // namespace
// The middle click pastes the desktop's selection where it was clicked, as one step,
// without first moving the caret or the selection there; a read-only text takes nothing.
TEST_F(EditViewTest, TheMiddleClickPastesTheDesktopsSelectionWhereItClicks) {
    Load({"<p>one</p>", "<p>two</p>"});
    // This selection lies away from the click and must not be replaced by the paste: "one" is
    // still there afterwards.
    Select({3, 0}, {6, 0});
    view.PasteSelectionAt(CPoint(3, 1));
    EXPECT_EQ(Text(), Lines({"<p>one</p>", "<p>two</p>"})) << "no selection: nothing";
    host.primary = u"new\n\u00E9";
    view.PasteSelectionAt(CPoint(3, 1));
    EXPECT_EQ(Text(), Lines({"<p>one</p>", "<p>new", "\xC3\xA9two</p>"}));
    EXPECT_EQ(view.CursorPos(), CPoint(2, 2));
    EXPECT_FALSE(view.HasSelection());
    EXPECT_TRUE(UndoGivesBack({"<p>one</p>", "<p>two</p>"}));
    EXPECT_EQ(buffer.UndoPosition(), 0) << "one step";

    host.primary = std::u16string(u"a\0b", 3);
    view.PasteSelectionAt(CPoint(0, 0));
    EXPECT_EQ(Text(), Lines({"<p>one</p>", "<p>two</p>"}));
    EXPECT_EQ(host.messages.size(), 1u) << "a NUL is refused with a message";
    host.primary = u"x";
    buffer.SetReadOnly(true);
    view.PasteSelectionAt(CPoint(0, 0));
    EXPECT_EQ(Text(), Lines({"<p>one</p>", "<p>two</p>"}));
}

}  // namespace testing_host
