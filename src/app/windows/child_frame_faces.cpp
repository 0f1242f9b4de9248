// The two faces of a document window, its source and its preview, and the switch between
// them.
#include "app/windows/child_frame_faces.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/document/tagvane_doc.h"
#include "app/preview/tagvane_view.h"
#include "editor/ui/text_view_widget.h"
#include "html/view_html_src.h"
#include "res/command_ids.h"

ChildFrameFaces::ChildFrameFaces(CTagvaneDoc* doc, const SyntaxSettings& settings, Profile* profile,
                                 PreviewLedger* previewNotes)
    : document(doc),
      settings(settings),
      profile(profile),
      previewNotes(previewNotes),
      client(new QWidget),
      tabBar(new QTabBar),
      faces(new QStackedWidget) {
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabBar->setExpanding(false);
    tabBar->setDrawBase(true);
    tabBar->addTab(QStringLiteral("HTML Source"));
    tabBar->addTab(QStringLiteral("Preview"));
    layout->addWidget(tabBar);
    layout->addWidget(faces, 1);
    connect(tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index == 0) ShowFace(ID_VIEW_SOURCE);
        if (index == 1) ShowFace(ID_VIEW_PREVIEW);
    });
    previewCommands.Handle(ID_FILE_PRINT, [this] {
        if (previewView) previewView->Print();
    });
    previewCommands.Update(ID_FILE_PRINT, [this](CmdUI& ui) { ui.Enable(previewView != nullptr); });
    previewCommands.Handle(ID_FILE_PRINT_PREVIEW, [this] {
        if (previewView) previewView->PrintPreview();
    });
    previewCommands.Update(ID_FILE_PRINT_PREVIEW,
                           [this](CmdUI& ui) { ui.Enable(previewView != nullptr); });
}

ChildFrameFaces::~ChildFrameFaces() = default;

CCommandTarget* ChildFrameFaces::ActiveViewTarget() {
    if (currentViewId == ID_VIEW_SOURCE) return sourceView ? &sourceView->Commands() : nullptr;
    if (currentViewId == ID_VIEW_PREVIEW) return &previewCommands;
    return nullptr;
}

void ChildFrameFaces::SelectTab(int id) {
    if (!tabBar) return;
    const int index = id == ID_VIEW_SOURCE ? 0 : id == ID_VIEW_PREVIEW ? 1 : -1;
    if (index < 0) return;
    const QSignalBlocker quiet(tabBar);
    tabBar->setCurrentIndex(index);
}

void ChildFrameFaces::ShowFace(int id) {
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

QWidget* ChildFrameFaces::CreateView(int id) {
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

void ChildFrameFaces::DestroyViews() {
    activeView = nullptr;
    currentViewId = 0;
    // The source view leaves its buffer as its window goes; the preview deletes its file.
    delete sourceWidget;
    sourceWidget = nullptr;
    sourceView = nullptr;
    delete previewView;
    previewView = nullptr;
}

void ChildFrameFaces::Close() {
    document = nullptr;
    DestroyViews();
}

void ChildFrameFaces::FocusActiveView() {
    if (activeView) activeView->setFocus(Qt::OtherFocusReason);
}
