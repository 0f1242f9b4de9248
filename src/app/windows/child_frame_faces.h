#pragma once

// The two faces of a document window, its source and its preview, and the switch between
// them.

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "commands/command_target.h"

class CTagvaneDoc;
class CTagvaneView;
class PreviewFace;
class CViewHTMLSrc;
class PreviewLedger;
class Profile;
class QSplitter;
class QTabBar;
class QWidget;
class SyntaxSettings;
class TextViewWidget;

// A tab bar, "HTML Source" and "Preview", above the face it selects, or above both side by
// side with a splitter between them. Each face's view is made at its first showing and
// kept: switching hides one and shows the other, so the source keeps its caret, selection
// and scroll position. Owned by its document window.
class ChildFrameFaces : public QObject {
public:
    // The preview notes its files in `previewNotes` (none: not noted); the source view
    // keeps its search settings in `profile`.
    ChildFrameFaces(CTagvaneDoc* doc, const SyntaxSettings& settings, Profile* profile,
                    PreviewLedger* previewNotes);
    ~ChildFrameFaces() override;

    // The tab bar above the faces, for the window to show; the window owns it from then on.
    QWidget* Client() const { return client; }

    // ID_VIEW_SOURCE or ID_VIEW_PREVIEW; 0 before the first switch. Side by side, the face
    // of the pane that has (or last had) the keyboard.
    int CurrentViewId() const;
    // One face alone: leaves the side by side view.
    void ShowFace(int id);
    // Both faces, side by side, the source on the left with `sourceShare` thousandths of
    // the width.
    void ShowBeside(int sourceShare = 500);
    bool IsBeside() const { return beside; }
    // Whether `id` is a face on screen now.
    bool FaceShown(int id) const;
    QSplitter* Splitter() const { return faces; }
    // Side by side: the keyboard goes to the other pane.
    void FocusOtherPane();
    void FocusPane(int id);
    // Told whenever the faces go side by side (true) or back to one (false).
    void OnBesideChanged(std::function<void(bool)> tell) { besideChanged = std::move(tell); }
    QTabBar* TabBar() const { return tabBar; }
    // Selects the tab of a face without asking for the switch again.
    void SelectTab(int id);
    TextViewWidget* SourceWidget() const { return sourceWidget; }
    CViewHTMLSrc* SourceView() const { return sourceView; }
    // The preview's view; null before it is first shown, or when the preview module could
    // not be loaded (the face then says why).
    CTagvaneView* PreviewView() const;
    PreviewFace* Preview() const { return previewFace; }
    QWidget* ActiveView() const { return activeView; }
    // The active view as the first stop of the command route; null before any face.
    CCommandTarget* ActiveViewTarget();
    // The keyboard goes to the view of the face shown.
    void FocusActiveView();

    // The views go, while the document and its buffer still exist.
    void DestroyViews();
    // The window is closing: the views go and no face is shown again.
    void Close();

private:
    QWidget* CreateView(int id);
    QWidget* ViewOf(int id) const;

    QPointer<CTagvaneDoc> document;
    const SyntaxSettings& settings;
    Profile* profile;
    PreviewLedger* previewNotes;
    QWidget* client;
    QTabBar* tabBar;
    QSplitter* faces;
    TextViewWidget* sourceWidget = nullptr;
    CViewHTMLSrc* sourceView = nullptr;
    PreviewFace* previewFace = nullptr;
    // The preview face's widget: previewFace's, or the reason there is none.
    QWidget* previewView = nullptr;
    QWidget* activeView = nullptr;
    CCommandTarget previewCommands;
    int currentViewId = 0;
    bool beside = false;
    std::function<void(bool)> besideChanged;
};
