#pragma once

// The preview beside the source, refreshed when typing pauses.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>

#include "editor/text/document_listener.h"

class CTextBuffer;

// Follows a document's text while the preview is beside the source: a moment after the
// last change (kPauseMs) it asks for a refresh. A change only notes the time, so that a
// key costs a clock read; the timer looks again when it runs out. Texts over
// kLiveLimitBytes are refreshed on F5 only, and `TooLarge` says so.
class LivePreview : public QObject, public CDocumentListener {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 300;
    // The browser takes about 1.2 s to show a 1 MB page and 6 s for 5 MB (on its own
    // threads; the program itself is held up 5 and 20 ms). Past 2 MB, a page refreshed at
    // every pause would lag seconds behind the text and keep the browser busy.
    static constexpr std::size_t kLiveLimitBytes = std::size_t(2) << 20;

    LivePreview(CTextBuffer& buffer, std::function<void()> refresh, QObject* parent = nullptr);
    ~LivePreview() override;

    // Following the text, or not (the preview is not beside it). Turned on, it tells at once
    // whether the text is too large to follow.
    void SetOn(bool on);
    bool IsOn() const { return on; }
    // The buffer is gone with its document: nothing is detached from it any more.
    void ForgetBuffer() {
        on = false;
        timer.stop();
    }
    // The text was too large to follow at its last change.
    bool TooLarge() const { return tooLarge; }
    // A refresh is waiting for the pause to end.
    bool Pending() const { return timer.isActive(); }
    // Whether the text, as saved, is larger than `limit` bytes; reads no further than that.
    static bool Exceeds(const CTextBuffer& buffer, std::size_t limit);

Q_SIGNALS:
    void tooLargeChanged(bool tooLarge);

private:
    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override;
    void OnTimer();
    void CheckSize();

    CTextBuffer& buffer;
    std::function<void()> refresh;
    QTimer timer;
    std::chrono::steady_clock::time_point lastChange;
    bool on = false;
    bool tooLarge = false;
};
