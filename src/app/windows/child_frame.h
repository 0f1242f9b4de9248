#pragma once

// A document window inside the main window: its faces, title and closing.

#include <QMdiSubWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/document/tagvane_doc.h"
#include "app/windows/child_frame_faces.h"
#include "commands/command_target.h"

class CFramePlacement;
class LivePreview;
class PreviewLinkFace;
class PreviewPageLink;
class CTagvaneView;
class CViewHTMLSrc;
class PreviewLedger;
class Profile;
class QMdiArea;
class QTabBar;
class SyntaxSettings;
class TextViewWidget;

// The window of one document inside the main window: a tab bar, "HTML Source" and
// "Preview", above the face it selects. Both faces are made when the window is, and
// switching hides one and shows the other, so the source keeps its caret, selection and
// scroll position. The window reopens where the last closed document window was. It
// follows its document's title and modified state, refreshes when the document asks, and
// closes with it.
class CChildFrame : public QMdiSubWindow, public CCommandTarget {
    Q_OBJECT
public:
    // Makes the tab bar and both views; the window stays hidden until ActivateFrame. The
    // preview notes its files in `previewNotes` (none: not noted).
    CChildFrame(CTagvaneDoc* doc, const SyntaxSettings& settings, Profile* profile,
                PreviewLedger* previewNotes);
    ~CChildFrame() override;

    // The document shown; null once the window is closing.
    CTagvaneDoc* Document() const { return document; }
    // The windows showing `doc` in `area`, in the order they were made; windows that are
    // closing are left out.
    static std::vector<CChildFrame*> WindowsShowing(const QMdiArea* area, const CTagvaneDoc* doc);
    // The windows of this window's document, this one included.
    std::vector<CChildFrame*> DocumentWindows() const;
    // Numbers the document's windows: "name:1", "name:2", ... when there are several.
    void NumberDocumentWindows();

    // --- faces: ID_VIEW_SOURCE or ID_VIEW_PREVIEW; 0 before the first switch
    int CurrentViewId() const { return faces.CurrentViewId(); }
    void ShowFace(int id) { faces.ShowFace(id); }
    QTabBar* GetTabControl() const { return faces.TabBar(); }
    // Selects the tab of a face without asking for the switch again.
    void SelectTab(int id) { faces.SelectTab(id); }
    // Both faces side by side, the preview following the text as it is typed; off: the
    // face that has the keyboard alone. Kept as the way new windows open.
    void ShowBeside(bool on);
    bool IsBeside() const { return faces.IsBeside(); }
    const ChildFrameFaces& Faces() const { return faces; }
    LivePreview* Live() const { return live.get(); }
    // The page beside the source in step with the caret; none until first side by side.
    PreviewPageLink* PageLink() const;
    TextViewWidget* SourceWidget() const { return faces.SourceWidget(); }
    CViewHTMLSrc* SourceView() const { return faces.SourceView(); }
    CTagvaneView* PreviewView() const { return faces.PreviewView(); }
    QWidget* ActiveView() const { return faces.ActiveView(); }
    // The active view as the first stop of the command route; null before any face.
    CCommandTarget* ActiveViewTarget() { return faces.ActiveViewTarget(); }

    // --- the steps of opening a window
    // Every view takes up the document as it now is (after the file was read).
    void InitialUpdateFrame();
    // Applies the saved placement of document windows, shows the window and, unless it
    // comes up minimised, activates it.
    void ActivateFrame();

    // Every view takes up the text and the settings; the preview reloads.
    void UpdateViews();
    // The number after the title when the document has several windows; 0 for none.
    void SetWindowNumber(int number);
    void UpdateTitle();
    // Closes without asking to save (the document is being closed as a whole).
    void CloseWithoutPrompt();
    bool IsClosing() const { return closing; }
    // The keyboard goes to the view of the face shown.
    void FocusActiveView() { faces.FocusActiveView(); }

    // The size Cascade gives document windows: most of the MDI area.
    QSize sizeHint() const override;

Q_SIGNALS:
    // The window has closed; `doc` is the document it showed, which other windows may still
    // show.
    void closed(CTagvaneDoc* doc);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The source view's caret and top line while the document's text is read again.
    std::optional<std::pair<CPoint, int>> placeBeforeReload;

    static void NumberWindows(const std::vector<CChildFrame*>& windows);
    void BesideChanged(bool beside);
    void KeepSplit();
    // The caret to `at` (as of the page shown), the source shown there and given the keys.
    void PutCaretAt(CPoint at);
    void EndLinks();

    QPointer<CTagvaneDoc> document;
    bool questionPending = false;
    // Where printing keeps its page setup.
    Profile* profile;
    CFramePlacement* placement;
    ChildFrameFaces faces;
    std::unique_ptr<LivePreview> live;
    std::unique_ptr<PreviewLinkFace> link;
    bool followCaret = true;
    int windowNumber = 0;
    bool promptOnClose = true;
    bool closing = false;
    bool placementSaved = false;
};
