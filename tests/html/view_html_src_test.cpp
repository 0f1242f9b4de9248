// The HTML source view: colours and font from the settings, the whole-text load and
// save, and the context menu.

#include "html/view_html_src.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "editor/text/text_buffer.h"
#include "options/syntax_settings.h"
#include "res/command_ids.h"
#include "support/recording_host.h"

namespace testing_host {
namespace {

// A host whose popup menu answers with a chosen command and remembers where it opened.
class MenuHost : public RecordingHost {
public:
    int menuAnswer = 0;
    std::vector<std::pair<int, CPoint>> menus;
    int TrackPopupMenu(int menuId, CPoint clientPoint) override {
        menus.emplace_back(menuId, clientPoint);
        return menuAnswer;
    }
};

class ViewHtmlSrcTest : public ::testing::Test {
protected:
    MenuHost host;
    SyntaxSettings settings;
    CTextBuffer document;  // the document's buffer
    CViewHTMLSrc view{host, settings, &document};
    RecordingSurface window;

    ViewHtmlSrcTest() {
        settings.SetDefaults();
        document.InitEmpty();
    }
    // The view as a document window opens it: created, first update, then the file.
    void Open(std::string_view text) {
        view.OnCreate();
        view.OnInitialUpdate();
        view.OnSetFocus();
        view.SetWholeText(text);
    }
    void Paint() {
        window.ops.clear();
        view.OnDraw(window);
    }
    // What painted the cell of a column in a row.
    std::optional<DrawOp> CellOp(int column, int row) const {
        int x = 20 + column * 8;
        for (const DrawOp& op : window.TextsInRow(row * 16)) {
            if (op.x <= x && x < op.x + int(op.text.size()) * op.cellWidth) return op;
        }
        return std::nullopt;
    }
    COLORREF CellColor(int column, int row) const {
        std::optional<DrawOp> op = CellOp(column, row);
        EXPECT_TRUE(op.has_value()) << column << "," << row;
        return op ? op->textColor : 0;
    }
};

TEST_F(ViewHtmlSrcTest, EveryPaintReadsColoursStylesAndTagsAfresh) {
    settings.tagNames = {"B"};
    settings.textColors[CI_TAG] = RGB(1, 2, 3);
    Open("<b>x</b> <zz>");
    Paint();
    EXPECT_EQ(CellColor(1, 0), RGB(1, 2, 3));   // the known tag's name
    EXPECT_NE(CellColor(10, 0), RGB(1, 2, 3));  // an unknown one

    settings.textColors[CI_TAG] = RGB(4, 5, 6);
    settings.boldIndices = {CI_TAG};
    settings.tagNames.insert("ZZ");
    Paint();
    EXPECT_EQ(CellColor(1, 0), RGB(4, 5, 6));
    EXPECT_EQ(CellColor(10, 0), RGB(4, 5, 6));
    std::optional<DrawOp> op = CellOp(1, 0);
    ASSERT_TRUE(op.has_value());
    ASSERT_NE(op->font, nullptr);
    EXPECT_TRUE(static_cast<const FakeFont*>(op->font)->Bold());
}

TEST_F(ViewHtmlSrcTest, SlotQueriesAnswerFromTheSettings) {
    settings.textColors[CI_COMMENT] = RGB(9, 9, 9);
    settings.backColors[CI_COMMENT] = RGB(8, 8, 8);
    settings.italicIndices = {CI_COMMENT};
    settings.boldIndices = {CI_STRING};
    EXPECT_EQ(view.ColorOf(CI_COMMENT), RGB(9, 9, 9));
    EXPECT_EQ(view.BackColorOf(CI_COMMENT), RGB(8, 8, 8));
    EXPECT_TRUE(view.IsItalicIndex(CI_COMMENT));
    EXPECT_FALSE(view.IsItalicIndex(CI_STRING));
    EXPECT_TRUE(view.IsBoldIndex(CI_STRING));
    EXPECT_FALSE(view.IsBoldIndex(CI_COMMENT));
    // A style sheet's at-rules take the preprocessor's pair: its text colour is chosen for
    // its own background (black on yellow at the first run, on a dark desktop too), and on
    // the normal background of a dark desktop it would not be read.
    settings.textColors[CI_PREPROCESSOR] = RGB(6, 6, 6);
    settings.backColors[CI_PREPROCESSOR] = RGB(255, 255, 0);
    EXPECT_EQ(view.ColorOf(CI_PREPROCESSOR), RGB(6, 6, 6));
    EXPECT_EQ(view.BackColorOf(CI_PREPROCESSOR), RGB(255, 255, 0));
}

TEST_F(ViewHtmlSrcTest, CommentsCarryOverLineBreaks) {
    settings.textColors[CI_COMMENT] = RGB(7, 7, 7);
    Open("a <!-- b\r\nc --> d\r\ne");
    Paint();
    EXPECT_NE(CellColor(0, 0), RGB(7, 7, 7));
    EXPECT_EQ(CellColor(0, 1), RGB(7, 7, 7));
    EXPECT_NE(CellColor(0, 2), RGB(7, 7, 7));
}

TEST_F(ViewHtmlSrcTest, WholeTextRoundTrips) {
    struct Case {
        std::string in;
        std::string out;
        int lines;
    } cases[] = {
        {"", "", 1},
        {"abc\r\n", "abc\r\n", 2},
        {"a\r\nb", "a\r\nb", 2},
        {"a\rb\r", "a\rb\r", 3},
        {"a\nb", "a\nb", 2},
        {std::string("ab\0cd", 5), "ab", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        Open(c.in);
        EXPECT_EQ(document.LineCount(), c.lines);
        EXPECT_EQ(view.GetWholeText(), c.out);
    }
}

TEST_F(ViewHtmlSrcTest, ALoadIsNoStepToUndo) {
    Open("abc");
    EXPECT_FALSE(document.CanUndo());
    EXPECT_FALSE(document.CanRedo());
    EXPECT_FALSE(document.IsTextModified());
    view.SelectRange(CPoint(3, 0), CPoint(3, 0));
    view.PlaceCursor(CPoint(3, 0));
    view.OnChar('d');
    EXPECT_EQ(view.GetWholeText(), "abcd");
    view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(view.GetWholeText(), "abc");
    EXPECT_FALSE(document.IsTextModified());
    view.OnCommand(ID_EDIT_UNDO);  // nothing left to undo: the loaded text stays
    EXPECT_EQ(view.GetWholeText(), "abc");
}

TEST_F(ViewHtmlSrcTest, TheFirstUpdateAppliesTheFontAndAttachesToTheDocument) {
    std::strcpy(settings.editorFont.lfFaceName, "Courier New");
    settings.editorFont.lfHeight = -13;
    view.OnCreate();
    view.OnInitialUpdate();
    EXPECT_EQ(view.Buffer(), &document);
    view.LineHeight();  // fonts are made when first needed
    ASSERT_FALSE(host.fontsCreated.empty());
    EXPECT_STREQ(host.fontsCreated.back().lfFaceName, "Courier New");
    EXPECT_EQ(host.fontsCreated.back().lfHeight, -13);
}

TEST_F(ViewHtmlSrcTest, UpdateTakesUpAChangedFontAndRepaintsEverything) {
    Open("abc");
    view.LineHeight();
    std::strcpy(settings.editorFont.lfFaceName, "Liberation Mono");
    host.ClearRecords();
    host.fontsCreated.clear();
    view.OnUpdate();
    ASSERT_FALSE(host.invalidations.empty());
    EXPECT_TRUE(host.invalidations.back().all);
    EXPECT_TRUE(host.invalidations.back().erase);
    Paint();
    ASSERT_FALSE(host.fontsCreated.empty());
    for (const LOGFONTA& lf : host.fontsCreated) EXPECT_STREQ(lf.lfFaceName, "Liberation Mono");
}

TEST_F(ViewHtmlSrcTest, ContextMenuOpensAtThePointerOrBelowTheCornerFromTheKeyboard) {
    Open("abc");
    host.client = CRect(0, 0, 300, 200);
    view.OnContextMenu(CPoint(40, 30), false);
    view.OnContextMenu(CPoint(-1, -1), true);
    ASSERT_EQ(host.menus.size(), 2u);
    EXPECT_EQ(host.menus[0].first, IDR_SOURCE_CONTEXT_MENU);
    EXPECT_EQ(host.menus[0].second, CPoint(40, 30));
    EXPECT_EQ(host.menus[1].second, CPoint(5, 5));
}

TEST_F(ViewHtmlSrcTest, TheChosenMenuCommandRunsWhenItIsPossible) {
    struct Case {
        const char* name;
        int command;
        bool clipboardHasText;
        std::string after;
    } cases[] = {
        {"cut", ID_EDIT_CUT, false, "ac"},
        {"paste", ID_EDIT_PASTE, true, "aXc"},
        {"paste with nothing to paste keeps the selection", ID_EDIT_PASTE, false, "abc"},
        {"menu closed without a choice", 0, true, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("abc");
        view.PlaceAnchor(CPoint(1, 0));
        view.PlaceCursor(CPoint(2, 0));
        view.SelectRange(CPoint(1, 0), CPoint(2, 0));
        CPoint start;
        CPoint end;
        view.SelectionBounds(start, end);  // as a paint would have done
        host.clipboard.reset();
        if (c.clipboardHasText) host.clipboard = "X";
        host.menuAnswer = c.command;
        view.OnRButtonDown(CPoint(20 + 8 + 1, 4));
        view.OnContextMenu(CPoint(20 + 8 + 1, 4), false);
        EXPECT_EQ(view.GetWholeText(), c.after);
        // The menu took the button's release; typing works again.
        EXPECT_FALSE(view.IsMouseButtonDown());
    }
}

}  // namespace
}  // namespace testing_host

namespace testing_host {
namespace {

// The text colour of each cell of the first rows, as a paint drew them.
std::vector<std::vector<COLORREF>> CellColours(const RecordingSurface& window, int rows,
                                               int columns) {
    std::vector<std::vector<COLORREF>> colours(std::size_t(rows),
                                               std::vector<COLORREF>(std::size_t(columns), 0));
    for (int row = 0; row < rows; ++row) {
        for (const DrawOp& op : window.TextsInRow(row * 16)) {
            for (std::size_t k = 0; k < op.text.size(); ++k) {
                int column = (op.x + int(k) * op.cellWidth - 20) / 8;
                if (column >= 0 && column < columns)
                    colours[std::size_t(row)][std::size_t(column)] = op.textColor;
            }
        }
    }
    return colours;
}

// The same first rows as a view of a copy of `document` paints them, scrolled to
// `firstColumn`: a view of a document of its own (one of this document would share its
// state).
std::vector<std::vector<COLORREF>> FreshCellColours(const CTextBuffer& document,
                                                    const SyntaxSettings& settings, int firstColumn,
                                                    int rows, int columns) {
    RecordingHost freshHost;
    CTextBuffer copy;
    copy.LoadWholeText(nullptr, document.GetWholeText());
    CViewHTMLSrc fresh{freshHost, settings, &copy};
    fresh.OnCreate();
    fresh.OnInitialUpdate();
    fresh.OnHScroll(SB_THUMBTRACK, firstColumn);
    RecordingSurface freshWindow;
    fresh.OnDraw(freshWindow);
    return CellColours(freshWindow, rows, columns);
}

// Long lines are parsed from points remembered along them, which edits move, and an
// edit that leaves a line's end state alone keeps the states of the lines below. Typed
// quotes and comment brackets change states for thousands of characters; whatever is
// typed where, the window must show what a view that never saw the text shows.
TEST_F(ViewHtmlSrcTest, EditsInLongLinesPaintAsAFreshViewPaintsThem) {
    std::mt19937 rng(11);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    // No comments in the text itself: a comment left open would swallow what typing
    // changes before it.
    static const char* const kRare[] = {"\"", "<b ", ">", "<td>"};
    std::string text;
    for (int line = 0; line < 4; ++line) {
        if (line) text += "\r\n";
        for (int n = 0; n < 20000; ++n) text += pick(0, 400) == 0 ? kRare[pick(0, 3)] : "td x ";
    }
    Open(text);
    const int firstColumn = 50000;
    view.OnHScroll(SB_THUMBTRACK, firstColumn);
    Paint();

    static const char* const kTyped[] = {"\"", "\"", "<!--", "-->", "<", ">", "x", "table "};
    for (int step = 0; step < 60; ++step) {
        int line = pick(0, 3);
        int length = document.LineLength(line);
        // Mostly where the window shows, as typing does; now and then anywhere.
        int at = pick(0, 2) != 0 ? std::min(length, firstColumn + pick(0, 40)) : pick(0, length);
        int endLine = 0;
        int endChar = 0;
        // Midway the user makes "x" a tag name: what was remembered of the old names goes.
        if (step == 30) settings.tagNames.insert("X");
        if (pick(0, 3) != 0)
            document.InsertString(nullptr, line, at, kTyped[pick(0, 7)], endLine, endChar);
        else
            document.DeleteRange(nullptr, line, at, line, std::min(length, at + pick(1, 4)));
        Paint();

        ASSERT_EQ(CellColours(window, 4, 40),
                  FreshCellColours(document, settings, firstColumn, 4, 40))
            << "step " << step;
    }
}

// Lines added and removed among long lines: what was remembered along a long line moves
// with it, and a line split or joined is parsed afresh; the window must still show what a
// view that never saw the text shows.
TEST_F(ViewHtmlSrcTest, LinesAddedAndRemovedAmongLongLinesPaintAsAFreshViewPaintsThem) {
    std::mt19937 rng(5);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    // Every other long line is one string: the memo of one long line is wrong for the
    // next.
    static const char* const kRare[] = {"<b ", ">", "<td>"};
    std::string text;
    for (int line = 0; line < 4; ++line) {
        text += "short <i>line</i>\r\n";
        if (line % 2) text += "\"";
        for (int n = 0; n < 20000; ++n) text += pick(0, 400) == 0 ? kRare[pick(0, 2)] : "td x ";
        text += "\r\n";
    }
    Open(text);
    const int firstColumn = 50000;
    view.OnHScroll(SB_THUMBTRACK, firstColumn);
    Paint();

    static const char* const kLines[] = {"a\r\n", "\"\r\n", "<!--\r\n-->\r\n", "\r\n\r\n"};
    for (int step = 0; step < 40; ++step) {
        int line = pick(0, document.LineCount() - 1);
        int length = document.LineLength(line);
        int endLine = 0;
        int endChar = 0;
        switch (pick(0, 3)) {
            case 0:  // lines above a line, which moves down whole
                document.InsertString(nullptr, line, 0, kLines[pick(0, 3)], endLine, endChar);
                break;
            case 1:  // a line split where the window shows it, or anywhere
                document.InsertString(
                    nullptr, line,
                    pick(0, 1) ? std::min(length, firstColumn + pick(0, 40)) : pick(0, length),
                    kLines[pick(0, 3)], endLine, endChar);
                break;
            case 2:  // a short line removed, the lines below moving up
                if (length < 100 && line + 1 < document.LineCount())
                    document.DeleteRange(nullptr, line, 0, line + 1, 0);
                break;
            default:  // a line joined to the next
                if (line + 1 < document.LineCount())
                    document.DeleteRange(nullptr, line, length, line + 1, 0);
                break;
        }
        Paint();

        ASSERT_EQ(CellColours(window, 20, 40),
                  FreshCellColours(document, settings, firstColumn, 20, 40))
            << "step " << step;
    }
}

// Two windows on one document: the second finds every line's state parsed by the
// first, and an edit typed in one shows alike in both.
// Typing into an empty line repaints that row alone while the line ends in the state it
// ended in, as in any other line, and every row below when it does not; either way the
// window then shows what a fresh view shows.
TEST_F(ViewHtmlSrcTest, TypingIntoAnEmptyLineRepaintsTheRowsBelowOnlyWhenItsStateChanges) {
    std::string text;
    for (int line = 0; line < 40; ++line)
        text += line % 4 == 2 ? "\r\n" : "<p class=\"a\">x</p>\r\n";
    Open(text);
    Paint();
    struct Case {
        const char* typed;
        bool rowsBelow;
    };
    int line = 2;
    for (const Case& test : {Case{"a", false}, Case{"\"", true}, Case{"<b>", false}}) {
        SCOPED_TRACE(test.typed);
        ASSERT_EQ(document.LineLength(line), 0);
        host.ClearRecords();
        int endLine = 0;
        int endChar = 0;
        document.InsertString(nullptr, line, 0, test.typed, endLine, endChar);
        const int rowTop = (line - view.TopLine()) * 16;
        int lowest = 0;
        for (const Invalidation& inv : host.invalidations)
            lowest = std::max(lowest, inv.all ? host.client.bottom : inv.rect.bottom);
        if (test.rowsBelow)
            EXPECT_EQ(lowest, host.client.bottom);
        else
            EXPECT_LE(lowest, rowTop + 16);
        Paint();
        EXPECT_EQ(CellColours(window, 30, 40), FreshCellColours(document, settings, 0, 30, 40));
        line += 4;
    }
}

TEST_F(ViewHtmlSrcTest, TwoWindowsOnADocumentShowTheSameColours) {
    Open("<p class=\"a\">one <!-- two\r\nthree --> <b>four</b>\r\n<i>five</i> \"six\"");
    RecordingHost secondHost;
    CViewHTMLSrc second{secondHost, settings, &document};
    second.OnCreate();
    second.OnInitialUpdate();
    RecordingSurface secondWindow;
    auto paintBoth = [&] {
        Paint();
        secondWindow.ops.clear();
        second.OnDraw(secondWindow);
        EXPECT_EQ(CellColours(window, 3, 40), CellColours(secondWindow, 3, 40));
    };
    paintBoth();
    EXPECT_EQ(CellColor(0, 1), settings.GetTextColor(CI_COMMENT)) << "the comment goes on";

    // The comment closed early, from the first window: both show the rest as markup.
    int endLine = 0;
    int endChar = 0;
    document.InsertString(&view, 0, 21, "-->", endLine, endChar);
    paintBoth();
    EXPECT_NE(CellColor(0, 1), settings.GetTextColor(CI_COMMENT));
}

// Style and script contents are coloured as CSS and JavaScript while the switch is on:
// no tag colour in a script, its comments and a style's comment over two lines in the
// comment colour. Switched off, the next update colours them as HTML, the lines below
// the opening too (their cookies found again); on again, as before.
TEST_F(ViewHtmlSrcTest, StyleAndScriptContentsFollowTheSwitch) {
    settings.textColors[CI_COMMENT] = RGB(7, 7, 7);
    settings.textColors[CI_TAG] = RGB(1, 2, 3);
    settings.textColors[CI_TAGPARAMETER] = RGB(4, 5, 6);
    Open("<style>/* a\r\nb */</style>\r\n<script>if (a <b) x(); // c\r\n</script>");
    auto expectContents = [&](bool coloured) {
        Paint();
        EXPECT_EQ(CellColor(0, 1) == RGB(7, 7, 7), coloured) << "the style's comment goes on";
        EXPECT_EQ(CellColor(15, 2) == RGB(1, 2, 3), !coloured) << "'b' after '<' a tag";
        EXPECT_EQ(CellColor(16, 2) == RGB(4, 5, 6), !coloured) << "... and ')' its parameter";
        EXPECT_EQ(CellColor(26, 2) == RGB(7, 7, 7), coloured) << "the script's comment";
    };
    expectContents(true);
    settings.tagNames.insert("B");
    SyntaxSettings::Editing editing = settings.editing;
    editing.styleAndScript = false;
    settings.ApplyEditing(editing);
    view.OnUpdate();
    expectContents(false);
    editing.styleAndScript = true;
    settings.ApplyEditing(editing);
    view.OnUpdate();
    expectContents(true);
}

}  // namespace
// The Editing page's aids change nothing until switched on; on, Enter keeps the line's
// indentation, Tab puts in blanks to the next stop, and "</" closes the open element.
TEST_F(ViewHtmlSrcTest, TheEditingAidsTypeOnlyWhenSwitchedOn) {
    struct Step {
        bool on;
        std::string_view text;
        CPoint caret;
        std::u32string typed;
        std::string_view after;
    };
    const Step steps[] = {
        {false, "  <p>", CPoint(5, 0), U"\r", "  <p>\n"},
        {true, "  <p>", CPoint(5, 0), U"\r", "  <p>\n  "},
        {true, "\t <p>", CPoint(1, 0), U"\r", "\t\n\t <p>"},  // only up to the caret
        {false, "ab", CPoint(1, 0), U"\t", "a\tb"},
        {true, "ab", CPoint(1, 0), U"\t", "a   b"},
        {false, "<ul><li>x<", CPoint(10, 0), U"/", "<ul><li>x</"},
        {true, "<ul><li>x<", CPoint(10, 0), U"/", "<ul><li>x</li>"},
        {true, "<ul><li>x</li><", CPoint(15, 0), U"/", "<ul><li>x</li></ul>"},
        {true, "text <", CPoint(6, 0), U"/", "text </"},  // nothing open: a slash
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.text) + (s.on ? " on" : " off"));
        settings.editing.keepIndentation = s.on;
        settings.editing.tabInsertsSpaces = s.on;
        settings.editing.closeElements = s.on;
        Open(s.text);
        view.PlaceCursor(s.caret);
        view.PlaceAnchor(s.caret);
        view.SelectRange(s.caret, s.caret);
        for (char32_t c : s.typed) {
            if (c == U'\t')
                view.OnCommand(ID_EDIT_TAB);
            else
                view.OnChar(c == U'\r' ? 13 : c);
        }
        EXPECT_EQ(view.GetWholeText(), s.after);
    }
}

// The tab width of the settings reaches the view on its update: rows, columns, printed
// text and the blanks of Tab and block indent follow it.
TEST_F(ViewHtmlSrcTest, TheTabWidthSettingLaysOutAndTypesAtItsStops) {
    settings.editing.tabWidth = 8;
    settings.editing.tabInsertsSpaces = true;
    Open("\tz\nab");
    EXPECT_EQ(view.TabSize(), 8);
    EXPECT_EQ(view.ColumnOf(0, 1), 8);
    Paint();
    std::optional<DrawOp> z = CellOp(8, 0);
    ASSERT_TRUE(z.has_value());
    EXPECT_EQ(z->text[std::size_t((20 + 8 * 8 - z->x) / z->cellWidth)], 'z');
    std::string printed;
    view.ExpandTabs(view.ViewLineText(0), 0, 2, printed);
    EXPECT_EQ(printed, "        z");

    view.PlaceCursor(CPoint(1, 1));
    view.OnCommand(ID_EDIT_TAB);
    EXPECT_EQ(view.GetWholeText(), "\tz\na       b");
    view.PlaceAnchor(CPoint(0, 0));
    view.PlaceCursor(CPoint(1, 1));
    view.SelectRange(CPoint(0, 0), CPoint(1, 1));
    view.OnCommand(ID_EDIT_TAB);
    EXPECT_EQ(view.GetWholeText(), "        \tz\n        a       b");
    view.OnCommand(ID_EDIT_UNTAB);
    EXPECT_EQ(view.GetWholeText(), "\tz\na       b");

    // A width changed in the settings reaches the open view with the next update.
    settings.editing.tabWidth = 2;
    view.OnUpdate();
    EXPECT_EQ(view.ColumnOf(0, 1), 2);
}

// With the caret in a tag's name, the name and its partner's are drawn on the selection
// margin's colour; not for void elements or unknown names, nor with the switch off.
TEST_F(ViewHtmlSrcTest, TheMatchingTagIsMarkedWhileTheCaretIsInATagName) {
    Open("<div><b>x</b></div>\n<br><zz>q</zz>");
    const auto marks = [&](int line) {
        CharSpan spans[2];
        const int n = view.MarkedSpans(line, spans, 2);
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < n; ++i) out.emplace_back(spans[i].begin, spans[i].end);
        return out;
    };
    using Spans = std::vector<std::pair<int, int>>;
    view.PlaceCursor(CPoint(2, 0));
    EXPECT_EQ(marks(0), (Spans{{1, 4}, {15, 18}}));
    RecordingSurface window;
    view.OnDraw(window);
    bool markedDrawn = false;
    for (const DrawOp& op : window.ops)
        if (op.kind == DrawOp::Text && op.text == "div" &&
            op.bkColor == view.ColorOf(CTextView::CI_SELMARGIN))
            markedDrawn = true;
    EXPECT_TRUE(markedDrawn);
    view.PlaceCursor(CPoint(12, 0));  // the </b>
    EXPECT_EQ(marks(0), (Spans{{6, 7}, {11, 12}}));
    view.PlaceCursor(CPoint(2, 1));  // <br>: void
    EXPECT_TRUE(marks(0).empty() && marks(1).empty());
    view.PlaceCursor(CPoint(6, 1));  // <zz>: no tag of the list
    EXPECT_TRUE(marks(1).empty());
    view.PlaceCursor(CPoint(9, 0));  // text
    EXPECT_TRUE(marks(0).empty());
    settings.editing.matchTags = false;
    view.PlaceCursor(CPoint(2, 0));
    EXPECT_TRUE(marks(0).empty());
}

}  // namespace testing_host
