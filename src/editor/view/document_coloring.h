#pragma once

#include <cstdint>
#include <memory>

#include "editor/text/blocked_vector.h"
#include "editor/text/document_listener.h"
#include "editor/view/line_coloring.h"
#include "editor/view/text_block.h"

class CTextBuffer;

// The parse state of one text for one way of colouring it, shared by every view of the
// text that colours alike: the cookie each line ends in, known for a prefix of the lines
// (the "valid up to" mark), each marked whether drawing gave it. A document listener of
// the buffer, it hears of each change before any view, so one change is dealt with once
// however many windows show the text, and the views then ask it what to repaint. The
// entries move with their lines: lines added or removed in the middle leave those below
// known when the changed lines end in the state they ended in before.
class CDocumentColoring final : public CDocumentListener,
                                public std::enable_shared_from_this<CDocumentColoring> {
public:
    // The state of `buffer` for `coloring`: an existing one (made by Share) whose colouring
    // parses alike, or a new one. The views that share it own it.
    static std::shared_ptr<CDocumentColoring> Share(CTextBuffer& buffer,
                                                    std::shared_ptr<CLineColoring> coloring);

    CDocumentColoring(CTextBuffer& buffer, std::shared_ptr<CLineColoring> coloring);
    ~CDocumentColoring() override;
    CDocumentColoring(const CDocumentColoring&) = delete;
    CDocumentColoring& operator=(const CDocumentColoring&) = delete;

    // The cookie at the end of `line` (0 before the first), parsing the unknown lines
    // above it once, in order, without blocks.
    std::uint32_t EndCookie(int line);
    // Parses `line` with blocks for drawing (the blocks are in Blocks() until the next
    // parse) and gives their number; `shown` are the characters the window shows.
    int ParseForDrawing(int line, CharSpan shown);
    const TextBlock* Blocks() const { return blocks.get(); }
    // What drawing `line` would do to the cookies, for a line that is not drawn now.
    void RefreshDrawn(int line);

    // After the last change: whether the changed lines still end in the state the text
    // there ended in, so that the lines below keep their colours.
    bool LastChangeKeptLinesBelow() const { return keptBelow; }

    // The cookies of the lines a load finds in one piece of the text, parsed as the lines
    // are found, while their bytes are fresh in the cache (the pass Ctrl+End would make
    // later on cold bytes). A piece after the first starts from a guess, mended when the
    // passes are adopted; its lines are numbered from the piece's start, which a colouring
    // whose cookie pass shares nothing does not look at. Null when the colouring's cookie
    // pass cannot run beside the load's other threads.
    std::unique_ptr<CLoadPass> StartLoadPass(bool firstPiece) override;
    // Just before the load's notice, which then keeps them: the cookies of the pieces, in
    // order, become the entries of every line, the later pieces parsed again from the right
    // cookie as far as they started from a wrong one. Passes that do not cover the text as
    // it is are dropped.
    void AdoptLoadPasses(std::unique_ptr<CLoadPass> head, std::unique_ptr<CLoadPass> tail) override;

    // For tests and diagnostics.
    static constexpr std::uint32_t kUnknownCookie = 0xFFFFFFFFu;
    std::uint32_t CachedCookie(int line) const {
        return line >= 0 && line < known ? CookieAt(line) : kUnknownCookie;
    }
    int Entries() const { return int(entries.size()); }
    std::size_t Bytes() const { return entries.capacity() * sizeof(std::uint32_t); }

    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override;

private:
    class LoadPass;
    int LineCount() const;
    int LineLength(int line) const;
    const char* LineText(int line) const;
    void EnsureEntries();
    // Fills the entries of lines [from, to] with the cookie-only pass, from the entry
    // above `from`, a batch of lines per call to the colouring.
    void ParseCookies(int from, int to);
    // Lines [from, to] from `cookie`; with `untilAlike`, only until a batch ends in the
    // cookie its last line holds already (the entries below it are then right).
    void ParseRange(int from, int to, std::uint32_t cookie, bool untilAlike);
    std::uint32_t CookieAt(int line) const { return entries[std::size_t(line)] & ~kDrawn; }
    bool DrawnAt(int line) const { return entries[std::size_t(line)] & kDrawn; }
    // Lines added or removed: the entries follow them. False when the entries are not
    // in step with the text before the change, to be forgotten from the change on.
    bool FollowLines(const CPositionUpdate& change);
    // Lines [first, last] hold new text, in the place of text that ended in `before`
    // (an entry, with its mark): whether they end alike decides if the known entries
    // below stay.
    void SettleChangedLines(int first, int last, std::uint32_t before);
    std::uint32_t Parse(std::uint32_t cookie, int line, CharSpan shown, bool cookieWanted,
                        TextBlock* out, int& count);
    std::uint32_t ParseToDraw(int line, CharSpan shown, bool cookieWanted, int& count);
    bool KeepsDrawnCookie(int line);
    void StoreDrawnCookie(int line, std::uint32_t cookie);
    void ForgetFrom(int line) { known = std::min(known, std::max(line, 0)); }

    CTextBuffer& buffer;
    std::shared_ptr<CLineColoring> coloring;
    // Entries below `known` hold the end-of-line cookie; the others are unknown. Known
    // entries always form a prefix (a line is parsed only after every line above it), so
    // forgetting everything from a line on is a single store. The array is kept in blocks,
    // so lines added or removed move the entries of one block only.
    BlockedVector<std::uint32_t> entries;
    int known = 0;
    // The mark of a known entry that is what the drawing pass returns for the line from
    // the entry before it, so drawing the line again would store the same value.
    static constexpr std::uint32_t kDrawn = 0x80000000u;
    bool keptBelow = false;
    // Entries adopted from a load, for the load's notice to keep.
    bool loadAdopted = false;
    // Blocks of the last parse for drawing: three a character, left uninitialised, since a
    // long line would otherwise have every page of it touched before the parser writes a few.
    std::unique_ptr<TextBlock[]> blocks;
    std::size_t blockRoom = 0;
};
