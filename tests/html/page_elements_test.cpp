/*
 * Checks how HTML text is read into a flat list of elements and how positions in that list are
 * then used. PageElements::Read takes the text, and the elements it yields carry offsets into that
 * text plus the list index of their parent. From there the tests go three ways: At turns a text
 * offset into an element index, the records are examined directly, and Align pairs a browser's
 * element names with the written elements. Both lookups give an index into Elements(), negative
 * when nothing fits. The At and Align cases are tables, so a new case is a new row.
 */
#include "html/page_elements.h"

#include <gtest/gtest.h>

namespace {

// The name of the element At finds for the offset marked by '|' (the mark taken out), with
// the element's start tag as written; "-" for none.
std::string ElementAtMark(std::string text) {
    // The text must hold a '|': without one, find gives npos and erase throws. Only the first is
    // taken out, and its offset then names the character that followed it.
    const std::size_t mark = text.find('|');
    text.erase(mark, 1);
    // Read comes after the erase, so that its offsets and the mark count in the same text.
    const PageElements page = PageElements::Read(text);
    const int at = page.At(mark);
    if (at < 0) return "-";
    const PageElement& e = page.Elements()[static_cast<std::size_t>(at)];
    // tagEnd lies one past the '>'. In "<div><p class=x>" the p has start 5 and tagEnd 16, which
    // gives the 11 characters "<p class=x>".
    return text.substr(e.start, e.tagEnd - e.start);
}

struct AtCase {
    const char* name;
    const char* text;
    // The whole start tag rather than the name, so "<body>" can be told from a later "<body x>".
    const char* element;
};

TEST(PageElementsTest, TheElementHoldingAnOffsetIsTheInnermostWhoseTagsOrContentHoldIt) {
    const AtCase cases[] = {
        {"at the start tag's <", "<div><p>a</p>|<b>x</b></div>", "<b>"},
        {"inside the start tag", "<div><p cl|ass=x>a</p></div>", "<p class=x>"},
        {"in the content", "<div><p>a|b</p></div>", "<p>"},
        {"inside the end tag", "<div><p>a</|p></div>", "<p>"},
        {"after the end tag: the parent", "<div><p>a</p>| </div>", "<div>"},
        {"after everything", "<div></div>|", "-"},
        {"before everything", "|text<div></div>", "-"},
        {"void element has no content", "<p><br>|x</p>", "<p>"},
        {"inside the void tag", "<p><im|g src=a></p>", "<img src=a>"},
        {"a > in a quoted value", "<p><a title=\"a>b\" h|ref=x>t</a></p>",
         "<a title=\"a>b\" href=x>"},
        {"a tag in a comment is none", "<div><!-- <p> -->|</div>", "<div>"},
        {"a tag in a script is text", "<div><script>if (a<b) x='<p>'|</script></div>", "<script>"},
        {"end tag in a script's text ends it", "<script>a</SCRIPT><p>|</p>", "<p>"},
        {"a paragraph ends at the next block", "<p>one<div>|</div>", "<div>"},
        {"the ended paragraph holds not the block", "<body><p>one<div>two</div>|", "<body>"},
        {"list items close each other", "<ul><li>a<li>|b</ul>", "<li>"},
        {"a nested list keeps its item open", "<ul><li>a<ul><li>b</ul>|c</ul>", "<li>"},
        {"cells and rows close implicitly", "<table><tr><td>a<td>b<tr><td>|c</table>", "<td>"},
        {"an unclosed element lasts to the end", "<div><span>ab|", "<span>"},
        {"a self-closed svg shape is void", "<svg><rect/><circle r=1/>|</svg>", "<svg>"},
        {"a self-closed div is not", "<div/>|x", "<div/>"},
        {"an end tag closes the ones left open in it", "<div><b>a</div>| <i>", "-"},
        {"a second body tag makes no element", "<body><p>a</p><body x>|b", "<body>"},
    };
    for (const AtCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElementAtMark(c.text), c.element);
    }
}

TEST(PageElementsTest, ElementsKnowTheirParentAndTheirEnd) {
    const std::string text = "<html><body><table><tr><td>x</td></tr></table></body></html>";
    const PageElements page = PageElements::Read(text);
    const auto& e = page.Elements();
    // Fatal on a mismatch, since the loop below indexes five elements. No tbody is made up here,
    // so the tr's parent is the table itself.
    ASSERT_EQ(e.size(), 5u);
    const char* names[] = {"html", "body", "table", "tr", "td"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e[static_cast<std::size_t>(i)].name, names[i]);
        // Every element is nested directly in the one before it, so its parent is i - 1, and html
        // gets -1.
        EXPECT_EQ(e[static_cast<std::size_t>(i)].parent, i - 1);
    }
    EXPECT_EQ(text.substr(e[4].start, e[4].end - e[4].start), "<td>x</td>");
    EXPECT_EQ(e[0].end, text.size());
    // Four characters, yet the end is 5: end is exclusive, so an unclosed element needs one more
    // to hold the offset at the very end of the text, as "<div><span>ab|" expects.
    EXPECT_EQ(PageElements::Read("<p>a").Elements()[0].end, 5u);
}

struct AlignCase {
    const char* name;
    const char* text;
    std::vector<std::string> made;  // the browser's elements in the order it made them
    // As long as made. The numbers count written elements, even those the browser dropped: with
    // the stray cell, div is 0, td is 1 and matches nothing, so span is 2.
    std::vector<int> expected;      // the written element of each, -1 for none
};

TEST(PageElementsTest, TheBrowsersElementsMatchTheWrittenOnesAndMadeUpOnesMatchNone) {
    const AlignCase cases[] = {
        {"one for one",
         "<html><head></head><body><p>a</p></body></html>",
         {"html", "head", "body", "p"},
         {0, 1, 2, 3}},
        {"implied html, head, body",
         "<p>a</p><div>b</div>",
         {"html", "head", "body", "p", "div"},
         {-1, -1, -1, 0, 1}},
        {"implied tbody",
         "<table><tr><td>a</td></tr></table>",
         {"html", "head", "body", "table", "tbody", "tr", "td"},
         {-1, -1, -1, 0, -1, 1, 2}},
        {"a stray cell makes none",
         "<div><td>a</td><span>b</span></div>",
         {"html", "head", "body", "div", "span"},
         {-1, -1, -1, 0, 2}},
        {"a template's content is not in the tree",
         "<template><p>a</p><p>b</p></template><p>c</p>",
         {"html", "head", "template", "body", "p"},
         {-1, -1, 0, -1, 3}},
        {"a script's elements after the page's",
         "<p>a</p>",
         {"html", "head", "body", "p", "div", "div"},
         {-1, -1, -1, 0, -1, -1}},
        {"svg names keep their case",
         "<svg><foreignObject></foreignObject></svg>",
         {"html", "head", "body", "svg", "foreignObject"},
         {-1, -1, -1, 0, 1}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Align gets names alone, without offsets or nesting, so only names and their order can
        // decide a match.
        EXPECT_EQ(PageElements::Read(c.text).Align(c.made), c.expected);
    }
}

}  // namespace
