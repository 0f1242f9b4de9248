#include <QWebEnginePage>
#include <QWebEngineScript>

#include "app/preview/page_link.h"
#include "app/preview/page_mark.h"
#include "res/command_ids.h"
#include "support/app_test_support.h"

namespace {

using apptest::AppTest;

// A page with elements the browser adds to (an implied tbody), a script of its own that
// counts what it can see, and a block far down.
const char kPage[] =
    "<!DOCTYPE html>\n"
    "<title>t</title>\n"
    "<div id=intro><p id=one>one <b>bold</b></p></div>\n"
    "<table><tr><td id=cell>cell</td></tr></table>\n"
    "<ul><li id=first>a<li id=second>b</ul>\n"
    "<div style=\"height:3000px\"></div>\n"
    "<p id=far>far</p>\n"
    "<script>window.seen = document.querySelectorAll('*').length;</script>\n";

class PreviewLinkTest : public AppTest {
protected:
    bool StartBeside() {
        page = MakeFile("site/page.html", kPage);
        if (!Start({page})) return false;
        Frame()->ExecuteCommand(ID_VIEW_BESIDE);
        return Link() &&
               (Link()->IsBound() ||
                QSignalSpy(Link(), &PreviewPageLink::pageBound).wait(apptest::kTimeoutMs));
    }
    PreviewPageLink* Link() const { return Child()->PageLink(); }
    QWebEnginePage* Page() const { return Child()->PreviewView()->Browser()->page(); }
    // The caret to just after the first `what` in the text.
    void CaretAfter(const std::string& what) {
        // The last step by a key, as a user moves it: the look at the caret wakes at the
        // user's acts.
        const std::size_t at = Doc()->GetSourceText().find(what) + what.size();
        SourceView()->PlaceCursor(Link()->PointOf(at - 1));
        QTest::keyClick(Source(), Qt::Key_Right);
    }
    std::string MarkedTag() const {
        const int marked = Link()->MarkedElement();
        if (marked < 0) return "-";
        const PageElement& e = Link()->Elements().Elements()[std::size_t(marked)];
        return Doc()->GetSourceText().substr(e.start, e.tagEnd - e.start);
    }
    QVariant Run(const QString& script, quint32 world = QWebEngineScript::MainWorld) {
        QVariant result;
        bool done = false;
        Page()->runJavaScript(script, world, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, apptest::kTimeoutMs));
        return result;
    }
    QPoint CentreOf(const QString& id) {
        const QVariantList box =
            Run(QStringLiteral("(function(){const r=document.getElementById('%1')"
                               ".getBoundingClientRect();return [r.left+r.width/2,"
                               "r.top+r.height/2];})()")
                    .arg(id))
                .toList();
        return box.size() == 2 ? QPoint(box[0].toInt(), box[1].toInt()) : QPoint();
    }

    QString page;
};

TEST_F(PreviewLinkTest, TheElementAtTheCaretIsMarkedInThePageOnceTheCaretRests) {
    ASSERT_TRUE(StartBeside());
    struct Case {
        const char* caretAfter;
        const char* marked;
    };
    const Case cases[] = {
        {"<p id=one>on", "<p id=one>"},
        {"<b>bo", "<b>"},
        {"</b>", "<p id=one>"},                // between its end tag and the paragraph's
        {"<tr><t", "<td id=cell>"},            // in the cell's start tag
        {"<table><t", "<tr>"},                 // the row, inside the browser's own tbody
        {"<li id=second>", "<li id=second>"},  // an item the next one closed implicitly
        {"<p id=far>f", "<p id=far>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caretAfter);
        QSignalSpy moved(Link(), &PreviewPageLink::markMoved);
        CaretAfter(c.caretAfter);
        ASSERT_TRUE(moved.wait(apptest::kTimeoutMs));
        EXPECT_EQ(MarkedTag(), c.marked);
    }
    // The far paragraph was scrolled into view and the outline drawn around it.
    EXPECT_GT(Run("window.scrollY").toInt(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!Link()->Mark()->Outline().isEmpty(), apptest::kTimeoutMs);
    const QPoint far = CentreOf("far");
    EXPECT_TRUE(Link()->Mark()->Outline().contains(far)) << far.x() << "," << far.y();

    // A refresh after typing marks the same element in the new page.
    QSignalSpy bound(Link(), &PreviewPageLink::pageBound);
    QTest::keyClicks(Source(), "ther");
    ASSERT_TRUE(bound.wait(apptest::kTimeoutMs));
    EXPECT_EQ(MarkedTag(), "<p id=far>");
    EXPECT_EQ(Run("document.getElementById('far').textContent").toString(), "ftherar");
    QTRY_VERIFY_WITH_TIMEOUT(Link()->Mark()->Outline().contains(CentreOf("far")),
                             apptest::kTimeoutMs);

    // The page's own script saw the page as written: no element, attribute or name of ours.
    EXPECT_EQ(Run("window.seen").toInt(), Run("document.querySelectorAll('*').length").toInt());
    EXPECT_EQ(Run("typeof window.tagvane + typeof window.qt").toString(), "undefinedundefined");
    EXPECT_EQ(Run("document.getElementById('one').attributes.length").toInt(), 1);

    // Off: no mark, and a caret move marks nothing.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_FOLLOW_CARET));
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_FOLLOW_CARET).checked);
    EXPECT_EQ(Link()->MarkedElement(), -1);
    EXPECT_TRUE(Link()->Mark()->Outline().isEmpty());
    // On again: the mark is back at once.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_FOLLOW_CARET));
    EXPECT_EQ(MarkedTag(), "<p id=far>");
}

TEST_F(PreviewLinkTest, CtrlClickInThePagePutsTheCaretAtTheStartTagAndAPlainClickDoesNot) {
    ASSERT_TRUE(StartBeside());
    QWidget* surface = Child()->PreviewView()->Browser()->focusProxy();
    ASSERT_NE(surface, nullptr);
    SourceView()->PlaceCursor(CPoint(0, 0));

    QTest::mouseClick(surface, Qt::LeftButton, {}, CentreOf("cell"));
    EXPECT_EQ(SourceView()->CursorPos(), CPoint(0, 0));

    // A click a script makes up is not the user's.
    Run("document.getElementById('cell').dispatchEvent(new MouseEvent('click',"
        "{bubbles: true, ctrlKey: true}))");
    EXPECT_EQ(SourceView()->CursorPos(), CPoint(0, 0));

    struct Case {
        const char* id;
        const char* startTag;
    };
    for (const Case& c : {Case{"cell", "<td id=cell>"}, Case{"one", "<p id=one>"}}) {
        SCOPED_TRACE(c.id);
        QSignalSpy picked(Link(), &PreviewPageLink::picked);
        QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, CentreOf(c.id));
        ASSERT_TRUE(picked.wait(apptest::kTimeoutMs));
        const std::size_t start = Doc()->GetSourceText().find(c.startTag);
        EXPECT_EQ(SourceView()->CursorPos(), Link()->PointOf(start));
        EXPECT_EQ(QApplication::focusWidget(), Source());
        EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_SOURCE);
    }
    // Typing there goes in before the tag's `<`.
    QTest::keyClicks(Source(), "X");
    EXPECT_NE(Doc()->GetSourceText().find("X<p id=one>"), std::string::npos);
}

}  // namespace
