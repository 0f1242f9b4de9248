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

}  // namespace
