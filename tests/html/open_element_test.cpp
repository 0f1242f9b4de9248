// The element "</" closes: the innermost one open before the caret.
#include "html/open_element.h"

#include <gtest/gtest.h>

#include "editor/text/text_buffer.h"

namespace {

TEST(OpenElementTest, TheInnermostStartTagNotYetClosed) {
    struct Case {
        const char* text;  // the caret at the end
        const char* open;
    };
    const Case cases[] = {
        {"<div><p>text", "p"},
        {"<div><p>text</p>", "div"},
        {"<UL>\n  <li>one</li>\n  <li>two", "li"},
        {"<ul>\n  <li>one</li>\n", "ul"},
        {"<p>a<br>b<img src=x>c", "p"},           // void elements open nothing
        {"<p>a<BaseFont size=2>b<keygen>c<bgsound>", "p"},  // nor old ones
        {"<p>a<span/>b", "p"},                     // nor self-closed tags
        {"<div><!-- <span> --></p>", ""},          // a comment hides its tags; </p> unmatched
        {"<section><!-- <span>\n more --> x", "section"},
        {"<body><script>if (a <b) {}</script>", "body"},
        {"<body><style>p > a {}</style>", "body"},
        {"<div><p>left open</div>", ""},           // </div> closed the <p> it held
        {"<main><div><p>left open</div>", "main"},
        {"plain text", ""},
        {"<my-widget data-x=1>", "my-widget"},
    };
    for (const Case& c : cases) {
        CTextBuffer buffer;
        buffer.LoadWholeText(nullptr, c.text);
        const int last = buffer.LineCount() - 1;
        EXPECT_EQ(OpenElementBefore(buffer, CPoint(buffer.LineLength(last), last)), c.open) << c.text;
    }
}

TEST(OpenElementTest, LooksBackOnlySoFar) {
    CTextBuffer buffer;
    std::string text = "<article>\n";
    for (int i = 0; i < 50; ++i) text += "x\n";
    buffer.LoadWholeText(nullptr, text);
    const CPoint end(0, buffer.LineCount() - 1);
    EXPECT_EQ(OpenElementBefore(buffer, end), "article");
    EXPECT_EQ(OpenElementBefore(buffer, end, 10), "");
}

TEST(OpenElementTest, AMatchingTagIsFoundBothWaysPastNestedOnesOfItsName) {
    CTextBuffer buffer;
    buffer.LoadWholeText(nullptr, "<div><div>a</div>\n<br><img src=x>\n</DIV><p>b</p>");
    struct Case {
        CPoint at;
        bool pair;
        int line, begin, end, partnerLine, partnerBegin;
    };
    const Case cases[] = {
        {CPoint(1, 0), true, 0, 1, 4, 2, 2},    // the outer start: its end two lines down
        {CPoint(4, 0), true, 0, 1, 4, 2, 2},    // just after the name still counts
        {CPoint(7, 0), true, 0, 6, 9, 0, 13},   // the inner one: its end on its line
        {CPoint(14, 0), true, 0, 13, 16, 0, 6}, // from the end tag back to its start
        {CPoint(3, 2), true, 2, 2, 5, 0, 1},    // </DIV>, any case
        {CPoint(2, 1), false, 0, 0, 0, 0, 0},   // br: void
        {CPoint(11, 0), false, 0, 0, 0, 0, 0},  // text, not a tag
    };
    for (const Case& c : cases) {
        TagPair pair;
        const bool found = MatchingTagAt(buffer, c.at, pair);
        EXPECT_EQ(found, c.pair) << c.at.x << "," << c.at.y;
        if (!found || !c.pair) continue;
        EXPECT_EQ(pair.line, c.line) << c.at.x;
        EXPECT_EQ(pair.begin, c.begin) << c.at.x;
        EXPECT_EQ(pair.end, c.end) << c.at.x;
        EXPECT_EQ(pair.partnerLine, c.partnerLine) << c.at.x;
        EXPECT_EQ(pair.partnerBegin, c.partnerBegin) << c.at.x;
    }
    TagPair lone;
    CTextBuffer open;
    open.LoadWholeText(nullptr, "<section>\nno end");
    EXPECT_TRUE(MatchingTagAt(open, CPoint(2, 0), lone));
    EXPECT_EQ(lone.partnerLine, -1);

    // A name the tag list does not know (one being typed) has no pair; one it knows has.
    CTextBuffer typed;
    typed.LoadWholeText(nullptr, "<dxiv>\n</dxiv>\n<div>\n</div>");
    const auto known = [](std::string_view name) { return name == "div"; };
    TagPair pair;
    EXPECT_FALSE(MatchingTagAt(typed, CPoint(3, 0), pair, 10000, known));
    ASSERT_TRUE(MatchingTagAt(typed, CPoint(3, 2), pair, 10000, known));
    EXPECT_EQ(pair.partnerLine, 3);
}

}  // namespace
