// Two views of one text share its parse state: a line is parsed for its cookie once
// whichever view needs it, and a change is dealt with once however many views show it.

#include <algorithm>
#include <string_view>

#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

class SharedParseTest : public TextViewTest {
protected:
    RecordingHost otherHost;
    ProbeView other{otherHost, view.coloring};
    RecordingSurface window;
    RecordingSurface otherWindow;

    // Both views on the text, scrolled to `top`, each painted once.
    void ShowBoth(int lines, int top) {
        LoadNumbered(lines);
        other.OnCreate();
        other.ConnectBuffer(&buffer);
        view.OnVScroll(SB_THUMBTRACK, top);
        other.OnVScroll(SB_THUMBTRACK, top);
        view.OnDraw(window);
        other.OnDraw(otherWindow);
    }
    int CookieOnlyParses() const {
        return int(std::count_if(view.parseCalls.begin(), view.parseCalls.end(),
                                 [](const auto& call) { return !call.withBlocks; }));
    }
};

TEST_F(SharedParseTest, EachLineIsParsedForItsCookieOnceForBothViews) {
    view.parser = [](std::uint32_t cookie, int, TextBlock*, int&) { return cookie + 1; };
    ShowBoth(600, 500);

    ASSERT_EQ(CookieOnlyParses(), 500);
    for (int line = 0; line < 500; ++line) EXPECT_EQ(view.parseCalls[line].line, line);
    // Both views draw their rows; the second one finds their cookies known.
    EXPECT_EQ(view.parseCalls.size(), 500u + 30u + 30u);
    EXPECT_EQ(view.CachedCookie(529), 530u);
    EXPECT_EQ(other.CachedCookie(529), 530u);

    // The state stays with the text while a view still shows it.
    other.DisconnectBuffer();
    EXPECT_EQ(view.CachedCookie(529), 530u);
}

TEST_F(SharedParseTest, AChangeIsCheckedOnceAndRepaintedInBothViews) {
    // Each 'x' changes the state the line ends in.
    view.parser = [&](std::uint32_t cookie, int line, TextBlock*, int&) {
        std::string_view text(buffer.LineText(line), std::size_t(buffer.LineLength(line)));
        return cookie + std::uint32_t(std::count(text.begin(), text.end(), 'x'));
    };
    ShowBoth(60, 0);
    int endLine, endChar;

    view.parseCalls.clear();
    host.invalidations.clear();
    otherHost.invalidations.clear();
    buffer.InsertString(nullptr, 5, 0, "y", endLine, endChar);
    EXPECT_EQ(view.parseCalls.size(), 1u) << "one look at the changed line for both views";
    for (RecordingHost* h : {&host, &otherHost}) {
        ASSERT_EQ(h->invalidations.size(), 1u);
        EXPECT_EQ(h->invalidations[0].rect, CRect(0, 5 * 16, 340, 6 * 16));
    }

    view.parseCalls.clear();
    host.invalidations.clear();
    otherHost.invalidations.clear();
    buffer.InsertString(nullptr, 5, 0, "x", endLine, endChar);
    EXPECT_EQ(view.parseCalls.size(), 1u);
    EXPECT_EQ(view.CachedCookie(5), CTextView::kUnknownCookie);
    for (RecordingHost* h : {&host, &otherHost}) {
        ASSERT_EQ(h->invalidations.size(), 1u);
        EXPECT_EQ(h->invalidations[0].rect, CRect(0, 5 * 16, 340, 480));
    }
    view.OnDraw(window);
    other.OnDraw(otherWindow);
    EXPECT_EQ(view.CachedCookie(29), 1u);
}

TEST_F(SharedParseTest, ViewsThatColourDifferentlyKeepStatesOfTheirOwn) {
    view.parser = [](std::uint32_t cookie, int, TextBlock*, int&) { return cookie + 1; };
    LoadNumbered(10);
    RecordingHost thirdHost;
    ProbeView third(thirdHost);  // a probe of its own: it parses its own way
    third.parser = [](std::uint32_t cookie, int, TextBlock*, int&) { return cookie + 2; };
    third.OnCreate();
    third.ConnectBuffer(&buffer);
    EXPECT_EQ(view.EndCookie(9), 10u);
    EXPECT_EQ(third.EndCookie(9), 20u);
    EXPECT_EQ(third.parseCalls.size(), 10u);
}

}  // namespace
}  // namespace testing_host
