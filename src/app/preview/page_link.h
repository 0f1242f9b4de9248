#pragma once

// The page beside the source in step with it: the element at the caret marked in the page,
// and a Ctrl+click in the page taking the caret to the element's start tag.

#include <QObject>
#include <QTimer>
#include <QWebChannel>
#include <cstddef>
#include <functional>
#include <vector>

#include "app/preview_face.h"
#include "editor/text/document_listener.h"
#include "html/page_elements.h"
#include "platform/geometry.h"

class CTagvaneView;
class CTextBuffer;
class PageMark;

// Links the preview beside the source with the text it was made from. The page itself is
// the preview's, unchanged: a script of the program's own, in a world of its own that the
// page's scripts cannot see or reach, notes the elements in the order the browser makes
// them; after each load they are matched by name with the elements written in the text
// (PageElements::Align), so that each written one knows its element in the page and each
// element of the page its nearest written one. The same script reports the marked
// element's box and Ctrl+clicks through a web channel of that world only. The mark is an
// outline drawn over the browser (PageMark), so the page's layout stays as it is.
class PreviewPageLink : public QObject, public CDocumentListener, public PreviewLinkFace {
    Q_OBJECT
public:
    // The caret rests this long before the mark follows it.
    static constexpr int kRestMs = 150;

    // `caret` tells where the source's caret is.
    PreviewPageLink(CTagvaneView& preview, CTextBuffer& buffer, std::function<CPoint()> caret,
                    QObject* parent = nullptr);
    ~PreviewPageLink() override;

    // On while the preview is beside the source; from the next load on.
    PreviewPageLink* Link() override { return this; }
    void SetOn(bool on) override;
    bool IsOn() const { return on; }
    void SetFollowCaret(bool follow) override;
    bool FollowsCaret() const { return follow; }
    // The buffer is gone with its document.
    void ForgetBuffer() override;

    // The page now shown is matched with the text it was made from.
    bool IsBound() const { return bound; }
    const PageElements& Elements() const { return elements; }
    // The written element marked in the page; -1 for none.
    int MarkedElement() const { return marked; }
    PageMark* Mark() const { return mark; }
    // The place in the text, as of the page shown, of a byte offset into it.
    CPoint PointOf(std::size_t offset) const;
    // The byte offset of a place in the text as of the page shown.
    std::size_t OffsetOf(CPoint at) const;

    // --- called by the page's script, through the channel
    // A Ctrl+click on the page's element that stands for written element `element`.
    Q_INVOKABLE void pick(int element);
    // The marked element's box in the viewport, in the page's pixels; all 0: none.
    Q_INVOKABLE void markAt(double x, double y, double width, double height);

Q_SIGNALS:
    // The caret should go to `at`, the `<` of a written element's start tag.
    void picked(CPoint at);
    // The page shown is matched with its text.
    void pageBound();
    // The mark moved to written element `element` (-1: none).
    void markMoved(int element);

protected:
    // The user's acts wake the look at the caret, which sleeps once the mark is where the
    // caret rests.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WakeTick();
    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override;
    void Written(std::string_view text);
    void OnLoadFinished(bool ok);
    void Bind(const QVariant& names);
    void OnTick();
    // Marks the written element at the caret now.
    void MarkCaret();
    void MarkElement(int element);
    int InPage(int element) const;

    CTagvaneView& preview;
    CTextBuffer* buffer;
    std::function<CPoint()> caret;
    QWebChannel channel;
    PageMark* mark;
    QTimer tick;
    bool on = false;
    bool follow = true;
    // The text as the page shown was made from it.
    PageElements elements;
    std::vector<std::size_t> lineStarts;
    std::vector<char> inPage;  // per written element: the page has it
    bool bound = false;
    // The text changed since the page was written: positions are not the page's.
    bool stale = true;
    // Written at the last refresh, waiting for its page.
    bool written = false;
    int marked = -1;
    CPoint restingAt{-1, -1};
    CPoint markedAt{-1, -1};
};
