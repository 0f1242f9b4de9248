#include "view_harness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPaintEvent>
#include <QSplitter>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "bench_report.h"
#include "editor/view/text_view.h"
#include "html/view_html_src.h"

namespace bench {

namespace {
constexpr int kWidth = 1000;
constexpr int kHeight = 700;
}  // namespace

// Counts the paint events of the view's viewport, to check that a measurement painted
// what it meant to.
class ViewHarness::PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += (long long)r.width() * r.height();
        }
        return false;
    }
    int paints = 0;
    long long area = 0;  // pixels
};

bool CaseWanted(const std::string& name) {
    const char* env = std::getenv("TAGVANE_BENCH_CASES");
    if (!env || !*env) return true;
    // A group of cases is wanted when one of its cases is.
    return name.find(env) != std::string::npos || std::string(env).find(name) != std::string::npos;
}

ViewHarness::ViewHarness(bool html) : ViewHarness(html, nullptr) {}

ViewHarness::ViewHarness(bool html, QWidget* beside) {
    settings.SetDefaults();
    buffer.InitEmpty(LE_DOS);
    widget = std::make_unique<TextViewWidget>();
    if (html)
        widget->CreateView<CViewHTMLSrc>(settings, &buffer);
    else
        widget->CreateView<CTextView>();
    widget->InitialUpdate(&buffer);
    counter = std::make_unique<PaintCounter>();
    widget->viewport()->installEventFilter(counter.get());
    QWidget* top = widget.get();
    if (beside) {
        auto* splitter = new QSplitter;
        window.reset(splitter);
        splitter->addWidget(widget.get());
        splitter->addWidget(beside);
        besideWidget = beside;
        splitter->resize(2 * kWidth, kHeight);
        splitter->setSizes({kWidth, kWidth});
        top = splitter;
    } else {
        widget->resize(kWidth, kHeight);
    }
    top->show();
    // Nothing is painted before the window system reports the window exposed.
    for (auto start = std::chrono::steady_clock::now();
         !(top->windowHandle() && top->windowHandle()->isExposed()) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5);)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::setActiveWindow(top);
    widget->setFocus();
    PaintAll();
    PaintPending();
}

ViewHarness::~ViewHarness() {
    widget->viewport()->removeEventFilter(counter.get());
    if (window) {
        // The window owns the view; what is beside it goes back to its owner.
        besideWidget->hide();
        besideWidget->setParent(nullptr);
        (void)widget.release();
        window.reset();
    } else {
        widget.reset();
    }
}

CTextView& ViewHarness::View() { return *widget->View(); }

void ViewHarness::Load(std::string_view text) { buffer.LoadWholeText(nullptr, text); }

void ViewHarness::PaintPending() {
    // Updates wait for the window's update request; handing it over now paints every
    // area made invalid so far, and only those.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void ViewHarness::PaintAll() { widget->viewport()->repaint(); }

void ViewHarness::Key(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget.get(), &release);
}

void ViewHarness::PlaceCaret(CPoint pt) {
    CTextView& view = View();
    // As after a click into the middle of the window: the caret's row and column are
    // brought to the middle where the text allows it.
    view.OnVScroll(SB_THUMBTRACK, std::max(0, pt.y - view.VisibleLineCount() / 2));
    int column = view.ColumnOf(pt.y, pt.x);
    view.OnHScroll(SB_THUMBTRACK, std::max(0, column - view.VisibleColumnCount() / 2));
    view.SelectRange(pt, pt);
    view.PlaceAnchor(pt);
    view.PlaceCursor(pt);
    view.ScrollIntoView(pt);
    PaintPending();
}

std::size_t ViewHarness::CacheBytes() const { return widget->View()->Caches().Bytes(); }

int ViewHarness::TakePaintCount() {
    int n = counter->paints;
    counter->paints = 0;
    return n;
}

double ViewHarness::TakePaintedRows() {
    double rows = double(counter->area) / std::max(1, widget->viewport()->width());
    counter->area = 0;
    return rows;
}

}  // namespace bench
