// The preview beside the source: the time from the end of a pause in typing to the page
// refreshed (pages of 100 KB, 1, 2 and 5 MB cut from the input file), beside the same refresh
// without the page linked to the text as F5 does it alone; what reading and matching the
// page's elements costs; and keys typed into the 100 MB file with the live preview
// following the text, beside the same keys without it.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <chrono>
#include <string>
#include <vector>

#include "app/document/tagvane_doc.h"
#include "app/windows/live_preview.h"
#include "app/preview/page_link.h"
#include "app/preview/tagvane_view.h"
#include "bench_report.h"
#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "html/page_elements.h"
#include "view_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRefreshes = 6;  // each linked and alone
constexpr int kKeystrokes = 200;
constexpr int kRun = kKeystrokes / 4;  // keys typed in a row, with or without the preview
constexpr int kWaitMs = 30000;

// The first `bytes` of the input, carried on to the end of a line.
std::string PageOf(std::size_t bytes) {
    const std::string& all = bench::InputText();
    const std::size_t end = all.find('\n', std::min(bytes, all.size()));
    return all.substr(0, end == std::string::npos ? all.size() : end + 1);
}

// Runs the event loop until `signal` of `sender` fires; false on timeout.
template <typename Sender, typename Signal>
bool WaitFor(Sender* sender, Signal signal) {
    QEventLoop loop;
    bool fired = false;
    const auto connection = QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return fired;
}

void MeasureRefresh(const std::string& size, std::size_t bytes, int refreshes) {
    if (!bench::CaseWanted("live preview: pause to refreshed page, " + size)) return;
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("page.html"));
    {
        const std::string text = PageOf(bytes);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(text.data(), qint64(text.size()));
    }
    CTagvaneDoc doc;
    if (!doc.OnOpenDocument(path)) return;
    CTagvaneView view(&doc);
    view.resize(1000, 700);
    view.show();
    PreviewPageLink link(view, doc.Buffer(), [] { return CPoint(0, 0); });
    CTextBuffer& buffer = doc.Buffer();
    const int middle = buffer.LineCount() / 2;

    // One refresh after an edit, as the pause's end starts it: until the page is loaded,
    // and until its elements are matched with the text.
    // Linked and alone in turn, so that a busy machine weighs on both alike.
    std::vector<double> loaded, matched, alone, held;
    const auto refresh = [&](bool linked) {
        link.SetOn(linked);
        int endLine = 0, endChar = 0;
        buffer.InsertString(nullptr, middle, 0, "x", endLine, endChar);
        const auto start = Clock::now();
        view.OnUpdate();
        if (linked) held.push_back(bench::MillisecondsSince(start));
        if (!WaitFor(view.Browser(), &QWebEngineView::loadFinished)) return false;
        (linked ? loaded : alone).push_back(bench::MillisecondsSince(start));
        if (linked) {
            if (!link.IsBound() && !WaitFor(&link, &PreviewPageLink::pageBound)) return false;
            matched.push_back(bench::MillisecondsSince(start));
        }
        return true;
    };
    // The first loads warm the browser up; they are not counted.
    refresh(false);
    refresh(true);
    loaded.clear();
    matched.clear();
    alone.clear();
    held.clear();
    for (int i = 0; i < refreshes; ++i)
        if (!refresh(i % 2 == 0) || !refresh(i % 2 != 0)) return;

    const std::string p = "live preview: pause to refreshed page, " + size + ": ";
    bench::AddFigure(p + "page loaded, median", bench::Median(loaded), "ms");
    bench::AddFigure(p + "page matched with the text, median", bench::Median(matched), "ms");
    bench::AddFigure(p + "page matched with the text, maximum", bench::Maximum(matched), "ms");
    bench::AddFigure(p + "the program held up writing the page, median", bench::Median(held), "ms");
    bench::AddFigure("preview refresh without the link (F5 today), " + size + ": median",
                     bench::Median(alone), "ms");

    // The part of it that holds up the program: reading the text's elements and matching
    // them with the page's, here with the page's elements as the text has them.
    const std::string text = doc.GetSourceText();
    auto start = Clock::now();
    const PageElements elements = PageElements::Read(text);
    bench::AddFigure(p + "reading the text's elements", bench::MillisecondsSince(start), "ms");
    std::vector<std::string> names;
    for (const PageElement& e : elements.Elements()) names.push_back(e.name);
    start = Clock::now();
    const std::vector<int> match = elements.Align(names);
    bench::AddFigure(p + "matching " + std::to_string(match.size()) + " elements",
                     bench::MillisecondsSince(start), "ms");
}

// The keys of the typing benchmark in the middle of the 100 MB file, with a page shown
// beside the source in the same window, with and without the live preview and the page
// link following the text (the file is over the live limit, so no refresh comes of them,
// as in the program); then with the page hidden again. On the offscreen platform the page
// costs the window's painting nothing; on a display (QT_QPA_PLATFORM=xcb, as
// scripts/bench-rest runs it) it shows what the browser's drawing costs the window's.
void MeasureTyping() {
    if (!bench::CaseWanted("typing with the live preview on")) return;
    // The page of the first 100 KB is shown beside the source, in the same window.
    CTagvaneView view(nullptr);
    view.Browser()->setHtml(QString::fromStdString(PageOf(std::size_t(100) << 10)));
    bench::ViewHarness h(true, &view);
    if (!WaitFor(view.Browser(), &QWebEngineView::loadFinished)) return;
    h.Load(bench::InputText());
    h.PaintAll();
    CTextBuffer& b = h.Buffer();
    int refreshes = 0;
    LivePreview live(b, [&refreshes] { ++refreshes; });
    PreviewPageLink link(view, b, [&h] { return h.View().CursorPos(); });
    const int line = b.LineCount() / 2;
    const auto middle = [&] {
        std::string_view text = b.Line(line);
        return CPoint(CharStartAt(text, int(text.size()) / 2, b.Encoding()), line);
    };
    // Key `i` timed from its press to the window painted; each run of keys starts with the
    // caret in the middle of the window again: keys past its right edge would each scroll
    // the view by a column, which is another row's measure.
    const auto key = [&](int i) {
        if (i % kRun == 0) h.PlaceCaret(middle());
        const auto start = Clock::now();
        h.Key(Qt::Key(Qt::Key_A + i % 26), Qt::NoModifier, QString(QChar('a' + i % 26)));
        h.PaintPending();
        return bench::MillisecondsSince(start) * 1000.0;
    };
    // Off and on in turn, in runs of keys on the same line, so that the line and a busy
    // machine weigh on both alike.
    std::vector<double> off, on;
    for (int i = 0; i < 2 * kKeystrokes; ++i) {
        const bool following = (i / kRun) % 2 != 0;
        if (i % kRun == 0) {
            live.SetOn(following);
            link.SetOn(following);
        }
        (following ? on : off).push_back(key(i));
    }
    // The same keys once the page is hidden again, as in a window whose preview was shown
    // once: the window may go on painting as it did beside the page.
    live.SetOn(false);
    link.SetOn(false);
    view.hide();
    std::vector<double> hidden;
    for (int i = 0; i < kKeystrokes; ++i) hidden.push_back(key(i));
    const std::string p = "typing with the live preview ";
    bench::AddFigure("typing with a page shown before, now hidden: 100 MB middle, key to "
                     "painted, median",
                     bench::Median(hidden), "us");
    bench::AddFigure(p + "off: 100 MB middle, key to painted, median", bench::Median(off), "us");
    bench::AddFigure(p + "off: 100 MB middle, key to painted, maximum", bench::Maximum(off), "us");
    bench::AddFigure(p + "on: 100 MB middle, key to painted, median", bench::Median(on), "us");
    bench::AddFigure(p + "on: 100 MB middle, key to painted, maximum", bench::Maximum(on), "us");
    bench::AddRatio(p + "on / off, median", p + "on: 100 MB middle, key to painted, median",
                    p + "off: 100 MB middle, key to painted, median", 1.1);
}

void MeasurePreview() {
    if (!QApplication::instance() || bench::InputText().empty()) return;
    MeasureRefresh("100 KB", std::size_t(100) << 10, kRefreshes);
    MeasureRefresh("1 MB", std::size_t(1) << 20, kRefreshes);
    // Once each way: what a pause would cost on pages about the live limit and past it.
    MeasureRefresh("2 MB", LivePreview::kLiveLimitBytes - (std::size_t(64) << 10), 1);
    MeasureRefresh("5 MB", std::size_t(5) << 20, 1);
    MeasureTyping();
}

const bool kRegistered = [] {
    bench::AddMeasurement(MeasurePreview);
    return true;
}();

}  // namespace
