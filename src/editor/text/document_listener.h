#pragma once

#include <memory>

#include "editor/text/buffer_view.h"
#include "editor/text/line_ref.h"

// Takes the lines a load finds in one piece of the text, in order, a batch at a time,
// while their bytes are fresh in the cache. Each piece's pass is used on one thread, the
// first piece's lines numbered from the text's start, a later piece's from its own.
class CLoadPass {
public:
    // Lines a batch holds at most: enough that the call costs nothing beside them, few
    // enough that the batch stays in the first-level cache.
    static constexpr int kBatch = 256;

    virtual ~CLoadPass() = default;
    virtual void Found(const LineRef* lines, int count) = 0;
};

// What a buffer keeps once per document rather than once per window, such as a parse
// state that the views colouring alike share. The buffer tells its document listeners of
// every change before it tells any view, so a view that asks one of them in its own notice
// finds it up to date, whatever order the two attached in. A listener may also follow a
// load, taking the lines as the load finds them.
class CDocumentListener : public CBufferView {
public:
    // A pass for a load's first piece or a later one, made before the load begins; null
    // when this listener does not follow loads (then it gets no pass for any piece).
    virtual std::unique_ptr<CLoadPass> StartLoadPass(bool firstPiece) {
        (void)firstPiece;
        return nullptr;
    }
    // The passes of the pieces, in order (`tail` null when the text was one piece), just
    // before the load's notice: the lines are the buffer's already.
    virtual void AdoptLoadPasses(std::unique_ptr<CLoadPass> head, std::unique_ptr<CLoadPass> tail) {
        (void)head;
        (void)tail;
    }
};
