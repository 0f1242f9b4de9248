#pragma once

// The two faces of a document window, its source and its preview, and the switch between
// them.

#include <QObject>
#include <QPointer>

#include "commands/command_target.h"

class CTagvaneDoc;
class CTagvaneView;
class CViewHTMLSrc;
class PreviewLedger;
class Profile;
class QStackedWidget;
class QTabBar;
class QWidget;
class SyntaxSettings;
class TextViewWidget;

// A tab bar, "HTML Source" and "Preview", above the face it selects. Each face's view is
// made at its first showing and kept: switching hides one and shows the other, so the
// source keeps its caret, selection and scroll position. Owned by its document window.
class ChildFrameFaces : public QObject {
public:
    // The preview notes its files in `previewNotes` (none: not noted); the source view
    // keeps its search settings in `profile`.
    ChildFrameFaces(CTagvaneDoc* doc, const SyntaxSettings& settings, Profile* profile,
                    PreviewLedger* previewNotes);
    ~ChildFrameFaces() override;

    // The tab bar above the faces, for the window to show; the window owns it from then on.
    QWidget* Client() const { return client; }

    // ID_VIEW_SOURCE or ID_VIEW_PREVIEW; 0 before the first switch.
    int CurrentViewId() const { return currentViewId; }
    void ShowFace(int id);
    QTabBar* TabBar() const { return tabBar; }
    // Selects the tab of a face without asking for the switch again.
    void SelectTab(int id);
    TextViewWidget* SourceWidget() const { return sourceWidget; }
    CViewHTMLSrc* SourceView() const { return sourceView; }
    CTagvaneView* PreviewView() const { return previewView; }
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

    QPointer<CTagvaneDoc> document;
    const SyntaxSettings& settings;
    Profile* profile;
    PreviewLedger* previewNotes;
    QWidget* client;
    QTabBar* tabBar;
    QStackedWidget* faces;
    TextViewWidget* sourceWidget = nullptr;
    CViewHTMLSrc* sourceView = nullptr;
    CTagvaneView* previewView = nullptr;
    QWidget* activeView = nullptr;
    CCommandTarget previewCommands;
    int currentViewId = 0;
};
