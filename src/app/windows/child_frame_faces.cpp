#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>

#include "app/windows/child_frame.h"
#include "app/document/tagvane_doc.h"
#include "app/preview/tagvane_view.h"
#include "html/view_html_src.h"
#include "editor/ui/text_view_widget.h"
#include "res/command_ids.h"

// The two faces of a document window and the switch between them.

void CChildFrame::SelectTab(int id) {
    if (!tabBar) return;
    const int index = id == ID_VIEW_SOURCE ? 0 : id == ID_VIEW_PREVIEW ? 1 : -1;
    if (index < 0) return;
    const QSignalBlocker quiet(tabBar);
    tabBar->setCurrentIndex(index);
}

void CChildFrame::ShowFace(int id) {
    if (id != ID_VIEW_SOURCE && id != ID_VIEW_PREVIEW) return;
    if (!document) return;  // the window is closing
    SelectTab(id);
    QWidget* view = id == ID_VIEW_SOURCE ? static_cast<QWidget*>(sourceWidget) : previewView;
    if (!view) view = CreateView(id);
    // Every switch to the preview shows the text as it is now.
    if (id == ID_VIEW_PREVIEW) previewView->OnInitialUpdate();
    activeView = view;
    faces->setCurrentWidget(view);
    currentViewId = id;
    FocusActiveView();
}

QWidget* CChildFrame::CreateView(int id) {
    if (id == ID_VIEW_SOURCE) {
        sourceWidget = new TextViewWidget;
        sourceView = &sourceWidget->CreateView<CViewHTMLSrc>(settings, &document->Buffer());
        sourceView->Search().SetProfile(profile);
        faces->addWidget(sourceWidget);
        sourceWidget->InitialUpdate();
        return sourceWidget;
    }
    previewView = new CTagvaneView(document, previewNotes);
    faces->addWidget(previewView);
    return previewView;
}

void CChildFrame::DestroyViews() {
    activeView = nullptr;
    currentViewId = 0;
    // The source view leaves its buffer as its window goes; the preview deletes its file.
    delete sourceWidget;
    sourceWidget = nullptr;
    sourceView = nullptr;
    delete previewView;
    previewView = nullptr;
}

void CChildFrame::FocusActiveView() {
    if (activeView) activeView->setFocus(Qt::OtherFocusReason);
}
