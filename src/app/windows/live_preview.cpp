// The preview beside the source, refreshed when typing pauses.
#include "app/windows/live_preview.h"

#include "editor/text/text_buffer.h"

// Turns buffer changes into refresh calls through one single-shot timer. A change stamps
// lastChange and starts the timer only if it is idle; when it runs out, OnTimer waits out the rest
// of the pause, or measures the text and refreshes. The destructor detaches through SetOn, so
// ForgetBuffer must be called first when the buffer goes earlier.
LivePreview::LivePreview(CTextBuffer& buffer, std::function<void()> refresh, QObject* parent)
    : QObject(parent), buffer(buffer), refresh(std::move(refresh)) {
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &LivePreview::OnTimer);
}

LivePreview::~LivePreview() { SetOn(false); }

void LivePreview::SetOn(bool value) {
    if (value == on) return;
    on = value;
    if (on) {
        buffer.AttachListener(this);
        CheckSize();
    } else {
        buffer.DetachListener(this);
        timer.stop();
    }
}

bool LivePreview::Exceeds(const CTextBuffer& text, std::size_t limit) {
    std::size_t bytes = 0;
    for (int line = 0, count = text.LineCount(); line < count; ++line) {
        bytes += std::size_t(text.LineLength(line)) + LineBreakLength(text.LineBreakAt(line));
        if (bytes > limit) return true;
    }
    return false;
}

void LivePreview::OnBufferChanged(CBufferView*, const CPositionUpdate*, std::uint32_t flags, int) {
    if (flags & UF_FLAGSONLY) return;  // a bookmark, not the text
    lastChange = std::chrono::steady_clock::now();
    if (!timer.isActive()) timer.start(kPauseMs);
}

void LivePreview::OnTimer() {
    using namespace std::chrono;
    const auto rested = duration_cast<milliseconds>(steady_clock::now() - lastChange).count();
    if (rested < kPauseMs) {
        // Changes at 0 and 200 ms: the timer runs out at 300, finds 100 ms of rest and starts
        // again for 200, so the refresh comes at 500.
        timer.start(static_cast<int>(kPauseMs - rested));
        return;
    }
    CheckSize();
    if (!tooLarge) refresh();
}

void LivePreview::CheckSize() {
    const bool large = Exceeds(buffer, kLiveLimitBytes);
    if (large == tooLarge) return;
    tooLarge = large;
    Q_EMIT tooLargeChanged(tooLarge);
}
