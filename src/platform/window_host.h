#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/search_dialogs.h"
#include "platform/surface.h"

// Scroll-bar request codes, as the window's scroll bars send them.
enum ScrollCode : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

enum DropEffect : int { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2 };

enum class PointerShape { Arrow, IBeam, Margin, Wait };

struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
};

// Everything a core view needs from the window it lives in, apart from drawing.
// Coordinates are client pixels.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // False before the window exists and after it is gone.
    virtual bool WindowExists() const = 0;
    virtual CRect GetClientRect() const = 0;

    // Marks an area (null = all) for repainting; `erase` asks for the background first.
    virtual void InvalidateRect(const CRect* rect, bool erase) = 0;
    // Moves the pixels of the window (or of `clip` only) and invalidates what is uncovered.
    virtual void ScrollWindow(int dx, int dy, const CRect* clip) = 0;
    // Paints invalid areas now.
    virtual void UpdateWindow() = 0;

    virtual void CreateSolidCaret(int width, int height) = 0;
    virtual void SetCaretPos(CPoint p) = 0;
    virtual void ShowCaret() = 0;
    virtual void HideCaret() = 0;

    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    // The pointer position in client coordinates.
    virtual CPoint GetCursorPos() const = 0;
    virtual bool IsShiftDown() const = 0;
    virtual bool IsCtrlDown() const = 0;

    // Starts a repeating timer; ticks arrive through the view's OnTimer with `id`.
    virtual int SetTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;

    // Sets range, page and position; a bar that is not needed is disabled, not hidden.
    virtual void SetScrollInfo(bool vertical, const ScrollInfo& info) = 0;
    virtual ScrollInfo GetScrollInfo(bool vertical) const = 0;

    virtual void SetPointer(PointerShape shape) = 0;

    // Clipboard text as Unicode (UTF-16), whatever the document's encoding; read whole,
    // NULs included, so that the view can refuse such text.
    virtual bool ClipboardHasText() const = 0;
    virtual bool WriteClipboardText(std::u16string_view text) = 0;
    virtual bool ReadClipboardText(std::u16string& text) = 0;

    // Runs a drag of plain text (UTF-16) out of the window until it is dropped or
    // cancelled; returns the effect chosen by the target (DROPEFFECT_NONE when cancelled).
    virtual int DoDragDrop(std::u16string_view text, int allowedEffects) = 0;

    // Fonts: null when the description cannot be made into a font.
    virtual std::unique_ptr<Font> CreateFont(const LOGFONTA& lf) = 0;
    // The window's own font, for when a font cannot be created. Owned by the host.
    virtual Font* WindowFont() = 0;
    // Measures `text` in `font` (without a paint in progress).
    virtual CSize MeasureText(Font* font, std::string_view text) = 0;
    // Loads an icon strip resource (16 x 16 icons); null when it cannot be loaded.
    virtual std::unique_ptr<ImageList> LoadImageList(int resourceId) = 0;

    // Shows a message (text and caption in UTF-8) and returns the button pressed (IDOK,
    // IDYES, ...).
    virtual int MessageBox(std::string_view text, std::string_view caption, int type) = 0;
    // Shows the first popup of a menu resource at a client point and returns the chosen
    // command, or 0; the caller carries the command out.
    virtual int TrackPopupMenu(int menuId, CPoint clientPoint) = 0;
    // Runs the Find dialog modally over this window; true when it closed on a found match.
    virtual bool RunFindDialog(FindDialogDriver& driver) {
        (void)driver;
        return false;
    }
    // Runs the Replace dialog modally over this window.
    virtual void RunReplaceDialog(ReplaceDialogDriver& driver) { (void)driver; }
    // The text of the desktop's other selection (X's PRIMARY, set by selecting text),
    // as UTF-16; false when there is none or the desktop has no such selection.
    virtual bool ReadPrimarySelection(std::u16string& text) {
        (void)text;
        return false;
    }
    // Asks for a line number from 1 to `lineCount`, offering `current`; 0 when cancelled.
    virtual int AskLineNumber(int current, int lineCount) {
        (void)current;
        (void)lineCount;
        return 0;
    }
    // Beeps, for refused input.
    virtual void MessageBeep() = 0;
};

enum MessageBoxType : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
