#pragma once

#include <QString>
#include <Qt>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_timing.h"
#include "editor/text/text_buffer.h"
#include "editor/ui/text_view_widget.h"
#include "options/syntax_settings.h"
#include "platform/geometry.h"

class CTextView;
class QWidget;

// What the view and typing benchmarks share: a real view window on Qt's offscreen
// platform, painted through its real QPainter surface, and the timing helpers.
namespace bench {

// Whether the view or typing case `name` is to be measured: all of them, unless the
// environment variable TAGVANE_BENCH_CASES holds part of the names to keep (a prefix
// that names a group, e.g. "typing 100 MB", keeps the group).
bool CaseWanted(const std::string& name);

// One document window: a buffer and a 1000 x 700 view of it, shown and focused, as the
// editor shows a file. `html` chooses the HTML source view (coloured by the HTML parser)
// over the plain text view (whose parser does nothing).
class ViewHarness {
public:
    explicit ViewHarness(bool html);
    // The same view in one window beside `beside` (each 1000 x 700), as the document
    // window shows the source beside its preview. The harness does not own `beside`.
    ViewHarness(bool html, QWidget* beside);
    ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    CTextBuffer& Buffer() { return buffer; }
    TextViewWidget& Widget() { return *widget; }
    CTextView& View();

    // Replaces the text, as opening a file does (the view resets on the notice).
    void Load(std::string_view text);
    // Paints everything that waits for painting and returns when it is painted.
    void PaintPending();
    // Paints the whole window at once.
    void PaintAll();
    // A key press and release sent to the window, as the keyboard gives them.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());
    // Puts the caret at `pt` with no selection, in the middle of the window where the
    // text allows it, and paints.
    void PlaceCaret(CPoint pt);
    // Bytes held by the view's per-line caches (line widths, and the parser cookies of
    // the text it shares with other views).
    std::size_t CacheBytes() const;
    // Paint events the window got since the last call, and the area they covered, in
    // pixel rows of the window's width.
    int TakePaintCount();
    double TakePaintedRows();

private:
    class PaintCounter;

    SyntaxSettings settings;
    CTextBuffer buffer;
    std::unique_ptr<QWidget> window;  // the window holding both, with a widget beside
    QWidget* besideWidget = nullptr;
    std::unique_ptr<TextViewWidget> widget;
    std::unique_ptr<PaintCounter> counter;
};

}  // namespace bench
