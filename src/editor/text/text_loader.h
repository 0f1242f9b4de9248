#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "editor/text/blocked_vector.h"
#include "editor/text/document_listener.h"
#include "editor/text/line_break.h"
#include "editor/text/line_store.h"

class CTextBuffer;

// What a load finds in a piece of the text: its lines, their breaks, whether the lines not
// plain are valid UTF-8, and the widest lines as far as the bytes tell (line numbers
// counted from the piece's first line).
struct FoundLines {
    BlockedVector<TextLine> lines;
    LineBreakTally tally;
    bool utf8 = true;
    LoadedWidths widths;
    bool listed = true;
    // The document listeners' passes over the piece, fed as the lines are found.
    std::vector<std::unique_ptr<CLoadPass>> passes;
};

// Finds the lines of a text while the text is still being read, on a thread of its own,
// so that the load after the read has only the last bytes left to go through. Made
// before the read, with the document listeners of the buffer then; told of each block as
// it arrives; handed to the load with the text read. What it found is used only if the
// text is still in the memory it found the lines in.
class CLoadAhead {
public:
    // The thread starts once `startAt` bytes have arrived: a file read in one block has
    // nothing to gain from it.
    explicit CLoadAhead(CTextBuffer& buffer, std::size_t startAt = std::size_t(1) << 20);
    ~CLoadAhead();
    CLoadAhead(const CLoadAhead&) = delete;
    CLoadAhead& operator=(const CLoadAhead&) = delete;
    // On the reading thread: `text` holds the bytes read so far. Its memory must not move
    // or be freed while lines are found in it: call Stop before that.
    void Arrived(std::string& text);
    // Stops and forgets what was found.
    void Stop();
    // Waits until the lines of every block arrived are found, and gives the bytes whose
    // lines are found (for tests).
    std::size_t Settle();
    // Waits for the thread to end, keeping what it found: before the load.
    void Finish();

private:
    friend class CLineLoader;
    struct State;
    std::unique_ptr<State> state;
};

// The line finding of a whole-text load: one pass over the bytes (breaks found a block at
// a time) that makes the line records pointing into the text, and hands the lines in
// batches to the passes of the document listeners that follow loads. A large text is read
// in two pieces at once; lines a CLoadAhead found while the text was read are taken over.
class CLineLoader {
public:
    // `listeners`: the buffer's document listeners, in order.
    explicit CLineLoader(std::vector<CDocumentListener*> listeners);
    ~CLineLoader();
    CLineLoader(const CLineLoader&) = delete;
    CLineLoader& operator=(const CLineLoader&) = delete;

    // The lines of [text, text + size), `room` (empty) being where they go unless `ahead`
    // found the first of them. `nulFree` says no NUL ends the text before `size`.
    void Find(char* text, std::size_t size, bool nulFree, CLoadAhead* ahead,
              BlockedVector<TextLine>&& room);
    BlockedVector<TextLine> TakeLines() { return std::move(found.lines); }
    LineBreak Style() const { return found.tally.Style(); }
    bool AllUtf8() const { return found.utf8; }
    // The widest lines, or null when they were too many to list.
    LoadedWidths* Widths() { return found.listed ? &found.widths : nullptr; }
    // Each listener that followed the load gets the passes over its pieces: just before
    // the load's notice, once the lines are the buffer's.
    void HandOverPasses();

private:
    std::vector<CDocumentListener*> listeners;
    std::vector<CDocumentListener*> followers;
    FoundLines found;
    std::vector<std::unique_ptr<CLoadPass>> tailPasses;
    bool split = false;
};
