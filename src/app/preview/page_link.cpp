// The page beside the source in step with its text, both ways.
#include "app/preview/page_link.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <algorithm>

#include "app/preview/page_mark.h"
#include "app/preview/tagvane_view.h"
#include "app/windows/idle_pass.h"
#include "app/windows/live_preview.h"
#include "editor/text/text_buffer.h"

namespace {

// The scripts, the web channel and each runJavaScript call must name this same world, since
// window.tagvane exists nowhere else.
constexpr quint32 kWorld = QWebEngineScript::ApplicationWorld;
// SetOn(false) finds the scripts by these names to take them out again.
const QString kScriptName = QStringLiteral("tagvane-page-link");
const QString kChannelScriptName = QStringLiteral("tagvane-page-link-channel");

// Runs in the program's own world before the page's first script: it notes the elements in
// the order the browser makes them (an element moved later keeps its first place), marks
// and reports, and takes Ctrl+clicks the user makes (not those a script makes up).
const char kLinkScript[] = R"JS(
(function () {
  'use strict';
  const made = [];
  const known = new WeakSet();
  function take(records) {
    for (const record of records)
      for (const node of record.addedNodes)
        if (node.nodeType === 1 && !known.has(node)) { known.add(node); made.push(node); }
  }
  const watch = new MutationObserver(take);
  watch.observe(document, {childList: true, subtree: true});
  let written = [];
  const writtenOf = new Map();
  let bridge = null;
  let marked = null;
  let pending = false;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.tagvane;
  });
  function report() {
    pending = false;
    if (!bridge) return;
    if (!marked || !marked.isConnected) { bridge.markAt(0, 0, 0, 0); return; }
    const box = marked.getBoundingClientRect();
    bridge.markAt(box.left, box.top, box.width, box.height);
  }
  function later() {
    if (!marked || pending) return;
    pending = true;
    requestAnimationFrame(report);
  }
  addEventListener('scroll', later, {capture: true, passive: true});
  addEventListener('resize', later, {passive: true});
  addEventListener('click', function (e) {
    if (!e.isTrusted || !e.ctrlKey || e.button !== 0) return;
    let node = e.target;
    while (node && !writtenOf.has(node)) node = node.parentNode || node.host || null;
    if (!node || !bridge) return;  // nothing written to go to: the page's own click
    e.preventDefault();
    e.stopImmediatePropagation();
    bridge.pick(writtenOf.get(node));
  }, true);
  window.tagvane = {
    names: function () {
      take(watch.takeRecords());
      return made.map(function (e) { return e.localName; });
    },
    bind: function (match) {
      written = [];
      writtenOf.clear();
      for (let i = 0; i < match.length && i < made.length; ++i) {
        if (match[i] < 0) continue;
        written[match[i]] = made[i];
        writtenOf.set(made[i], match[i]);
      }
    },
    mark: function (element) {
      marked = element >= 0 ? (written[element] || null) : null;
      if (marked) {
        const box = marked.getBoundingClientRect();
        if (box.bottom < 0 || box.top > innerHeight || box.right < 0 || box.left > innerWidth)
          marked.scrollIntoView({block: 'nearest', inline: 'nearest'});
      }
      report();
    }
  };
})();
)JS";

// Injected at document creation so that the observer is watching before the parser adds elements;
// an element made earlier would be missing from the list that Bind matches.
QWebEngineScript WorldScript(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(kWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

// This library defines the QWebChannel class that the link script uses as soon as it runs, which
// is why SetOn inserts it first.
QString ChannelScript() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// Only wires things up; the preview, the page and the buffer are left alone until SetOn(true). The
// preview is held by reference and must outlive a link that is on.
PreviewPageLink::PreviewPageLink(CTagvaneView& preview, CTextBuffer& buffer,
                                 std::function<CPoint()> caret, QObject* parent)
    : QObject(parent),
      preview(preview),
      buffer(&buffer),
      caret(std::move(caret)),
      mark(new PageMark(preview.Browser())) {
    // The page's script looks the object up under this very name in channel.objects.
    channel.registerObject(QStringLiteral("tagvane"), this);
    // Half the rest time, 75 ms, because OnTick needs two looks that find the caret in the same
    // place: the mark follows 75 to 150 ms after the last move.
    tick.setInterval(kRestMs / 2);
    connect(&tick, &QTimer::timeout, this, &PreviewPageLink::OnTick);
    // The outline stays over a page being refreshed until the new page is matched, so
    // that it does not blink at every pause.
    connect(preview.Browser(), &QWebEngineView::loadStarted, this, [this] { bound = false; });
    connect(preview.Browser(), &QWebEngineView::loadFinished, this,
            &PreviewPageLink::OnLoadFinished);
}

// Takes back the listener, the event filter and the preview's callback, each of which would
// otherwise still point to this object.
PreviewPageLink::~PreviewPageLink() { SetOn(false); }

// The pointer is cleared first so that SetOn does not call DetachListener on a buffer that is
// going away. Afterwards the link cannot be turned on again.
void PreviewPageLink::ForgetBuffer() {
    buffer = nullptr;
    SetOn(false);
}

void PreviewPageLink::SetOn(bool value) {
    if (value && !buffer) return;
    // Repeating the current state does nothing, so the listener and scripts are never registered
    // twice.
    if (value == on) return;
    on = value;
    QWebEnginePage* page = preview.Browser()->page();
    QWebEngineScriptCollection& scripts = page->scripts();
    if (on) {
        buffer->AttachListener(this);
        page->setWebChannel(&channel, kWorld);
        // Inserted scripts run from the next load on; the page already shown stays unlinked until
        // then.
        scripts.insert(WorldScript(kChannelScriptName, ChannelScript()));
        scripts.insert(WorldScript(kScriptName, QString::fromUtf8(kLinkScript)));
        preview.OnWritten([this](std::string_view text) { Written(text); });
        qApp->installEventFilter(this);
        WakeTick();
    } else {
        if (buffer) buffer->DetachListener(this);
        // find returns a list of its own, so removing from the collection inside the loop does not
        // disturb it.
        for (const QString& name : {kScriptName, kChannelScriptName})
            for (const QWebEngineScript& script : scripts.find(name)) scripts.remove(script);
        page->setWebChannel(nullptr, kWorld);
        preview.OnWritten({});
        qApp->removeEventFilter(this);
        tick.stop();
        bound = false;
        written = false;
        marked = -1;
        mark->hide();
        elements = {};
        lineStarts.clear();
        inPage.clear();
    }
}

void PreviewPageLink::SetFollowCaret(bool value) {
    follow = value;
    if (!on) return;
    if (follow) {
        WakeTick();
        // No caret stands at (-1, -1), so if MarkCaret cannot mark yet, a later look still counts
        // the caret as unmarked.
        markedAt = CPoint(-1, -1);
        MarkCaret();
    } else {
        tick.stop();
        MarkElement(-1);
    }
}

// After a change of the text, elements and lineStarts no longer describe it, so marking pauses
// until Written reads it anew. A change of flags alone moves no offsets.
void PreviewPageLink::OnBufferChanged(CBufferView*, const CPositionUpdate*, std::uint32_t flags,
                                      int) {
    if (!(flags & UF_FLAGSONLY)) stale = true;
}

// A running timer is left alone: restarting it at each act would put the look off for as long as
// the user keeps typing.
void PreviewPageLink::WakeTick() {
    if (on && follow && !tick.isActive()) tick.start();
}

bool PreviewPageLink::eventFilter(QObject* watched, QEvent* event) {
    // The caret moves only by the user's acts (here or in a dialog).
    if (IdlePass::IsUserAct(*event)) WakeTick();
    // The event is only observed and goes on to its receiver.
    return QObject::eventFilter(watched, event);
}

// Called with the text handed to the preview, before its page has loaded. Takes down the elements
// and line starts that Bind and the position lookups use; the buffer must still hold that same
// text.
void PreviewPageLink::Written(std::string_view text) {
    bound = false;
    written = false;
    // A page too large to follow is not linked either: reading it would hold up each F5.
    if (!buffer || text.size() > LivePreview::kLiveLimitBytes) {
        elements = {};
        lineStarts.clear();
        inPage.clear();
        return;
    }
    elements = PageElements::Read(text);
    lineStarts.clear();
    lineStarts.reserve(std::size_t(buffer->LineCount()));
    // Running byte offset of each line's start. Lines of 2, 1 and 4 bytes with one-byte breaks
    // start at 0, 3 and 5.
    std::size_t at = 0;
    buffer->ForEachLine(0, buffer->LineCount(), [&](int, const auto& line) {
        lineStarts.push_back(at);
        at += std::size_t(line.length) + LineBreakLength(line.lineBreak);
    });
    stale = false;
    written = true;
}

void PreviewPageLink::OnLoadFinished(bool ok) {
    if (!on) return;
    if (!written || !ok) {
        // Another page, or none: nothing of the text to mark.
        marked = -1;
        mark->hide();
        return;
    }
    // Used up by this load, so a later one that no Written preceded, such as a link followed in
    // the page, counts as another page.
    written = false;
    // The answer comes later, when this object may be gone, hence the guarded pointer. Without the
    // script in the page it is null, and Bind ignores it.
    preview.Browser()->page()->runJavaScript(
        QStringLiteral("window.tagvane ? window.tagvane.names() : null"), kWorld,
        [self = QPointer<PreviewPageLink>(this)](const QVariant& names) {
            if (self) self->Bind(names);
        });
}

// Align gives, for each element the page made, the index of its written element or -1. A match of
// 0, -1, 1 is sent as bind([0,-1,1]) and sets inPage for written elements 0 and 1. The script only
// appends to its list, so the positions still fit when the call arrives.
void PreviewPageLink::Bind(const QVariant& names) {
    if (!on || names.isNull()) return;
    const QVariantList list = names.toList();
    std::vector<std::string> made;
    made.reserve(std::size_t(list.size()));
    for (const QVariant& name : list) made.push_back(name.toString().toStdString());
    const std::vector<int> match = elements.Align(made);
    inPage.assign(elements.Elements().size(), 0);
    QString call = QStringLiteral("window.tagvane.bind([");
    call.reserve(int(match.size()) * 6 + 32);
    for (std::size_t i = 0; i < match.size(); ++i) {
        if (i) call += QLatin1Char(',');
        call += QString::number(match[i]);
        if (match[i] >= 0) inPage[std::size_t(match[i])] = 1;
    }
    call += QStringLiteral("])");
    // Sent before MarkCaret's call, because mark() looks its element up in the table that bind()
    // fills.
    preview.Browser()->page()->runJavaScript(call, kWorld);
    bound = true;
    // The new page has nothing marked; without this reset MarkElement would skip a caret still in
    // the same element.
    marked = -1;
    markedAt = CPoint(-1, -1);
    if (follow)
        MarkCaret();
    else
        mark->hide();
    Q_EMIT pageBound();
}

// Runs only while there may be something to follow, and stops itself otherwise; the next user act
// starts it again through WakeTick.
void PreviewPageLink::OnTick() {
    // A page not yet matched marks the caret when it is; no look until then.
    if (!bound || stale || !caret) {
        tick.stop();
        return;
    }
    const CPoint now = caret();
    // The mark follows a caret that has rested since the last look.
    if (now != restingAt) {
        // The caret moved since the last look: remember the place and let the timer run on. If the
        // next look finds it there still, the mark follows.
        restingAt = now;
        return;
    }
    if (now != markedAt) MarkCaret();
    tick.stop();
}

// Goes from the caret to a byte offset, to the written element there, to the nearest one the page
// has. Both remembered places are set, so the next look sees a caret that is at rest and already
// marked.
void PreviewPageLink::MarkCaret() {
    if (!bound || stale || !caret) return;
    const CPoint at = caret();
    restingAt = markedAt = at;
    MarkElement(InPage(elements.At(OffsetOf(at))));
}

// Climbs to the nearest ancestor the page has. If element 5 was not matched but its parent 2 was,
// 2 is returned; a negative index means that none was found on the way up.
int PreviewPageLink::InPage(int element) const {
    const auto& all = elements.Elements();
    while (element >= 0 && !(std::size_t(element) < inPage.size() && inPage[std::size_t(element)]))
        element = all[std::size_t(element)].parent;
    return element;
}

// Moving within one element costs no script call and sends no signal. Hiding happens at once, but
// showing waits for markAt, as only the page knows the element's box.
void PreviewPageLink::MarkElement(int element) {
    if (element == marked) return;
    marked = element;
    if (element < 0) mark->hide();
    preview.Browser()->page()->runJavaScript(
        QStringLiteral("window.tagvane && window.tagvane.mark(%1)").arg(element), kWorld);
    Q_EMIT markMoved(element);
}

CPoint PreviewPageLink::PointOf(std::size_t offset) const {
    if (lineStarts.empty()) return CPoint(0, 0);
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    const int line = int(after - lineStarts.begin()) - 1;
    return CPoint(int(offset - lineStarts[std::size_t(line)]), line);
}

std::size_t PreviewPageLink::OffsetOf(CPoint at) const {
    if (at.y < 0 || std::size_t(at.y) >= lineStarts.size()) return std::size_t(-1);
    return lineStarts[std::size_t(at.y)] + std::size_t(std::max(at.x, 0));
}

// The index comes from the page's process, so it is checked against the elements held now before
// it is used.
void PreviewPageLink::pick(int element) {
    if (!on || element < 0 || std::size_t(element) >= elements.Elements().size()) return;
    Q_EMIT picked(PointOf(elements.Elements()[std::size_t(element)].start));
}

// Reports arrive asynchronously, so one may come after the mark was dropped; it must not bring the
// outline back. The zoom factor goes along because the box is in the page's pixels.
void PreviewPageLink::markAt(double x, double y, double width, double height) {
    if (!on || marked < 0) {
        mark->hide();
        return;
    }
    mark->Show(QRectF(x, y, width, height), preview.Browser()->zoomFactor());
}
