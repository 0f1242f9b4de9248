// The two faces of a document window, its source and its preview, and the switch between
// them.
#include "app/windows/child_frame_faces.h"

#include <QApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/document/tagvane_doc.h"
#include "app/preview_face.h"
#include "app/preview_module_loader.h"
#include "app/windows/face_tabs.h"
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
      tabBar(new FaceTabs),
      faces(new QSplitter(Qt::Horizontal)) {
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabBar->setExpanding(false);
    tabBar->setDrawBase(true);
    tabBar->addTab(QStringLiteral("HTML Source"));
    tabBar->addTab(QStringLiteral("Preview"));
    layout->addWidget(tabBar);
    layout->addWidget(faces, 1);
    // A face shown alone fills the window; the other is hidden, not folded away.
    faces->setChildrenCollapsible(false);
    connect(tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index == 0) ShowFace(ID_VIEW_SOURCE);
        if (index == 1) ShowFace(ID_VIEW_PREVIEW);
    });
    connect(static_cast<FaceTabs*>(tabBar), &FaceTabs::faceAskedAlone, this,
            [this](int index) { ShowFace(index == 0 ? ID_VIEW_SOURCE : ID_VIEW_PREVIEW); });
    // Side by side, the commands go to the pane the user is in.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!beside || !now) return;
        if (sourceWidget && (now == sourceWidget || sourceWidget->isAncestorOf(now))) {
            activeView = sourceWidget;
            currentViewId = ID_VIEW_SOURCE;
        } else if (previewView && previewView->isAncestorOf(now)) {
            activeView = previewView;
            currentViewId = ID_VIEW_PREVIEW;
        }
    });
    previewCommands.Handle(ID_FILE_PRINT, [this] {
        if (previewFace) previewFace->Print();
    });
    previewCommands.Update(ID_FILE_PRINT, [this](CmdUI& ui) { ui.Enable(previewFace != nullptr); });
    previewCommands.Handle(ID_FILE_PRINT_PREVIEW, [this] {
        if (previewFace) previewFace->PrintPreview();
    });
    previewCommands.Update(ID_FILE_PRINT_PREVIEW,
                           [this](CmdUI& ui) { ui.Enable(previewFace != nullptr); });
}

ChildFrameFaces::~ChildFrameFaces() = default;

CTagvaneView* ChildFrameFaces::PreviewView() const {
    return previewFace ? previewFace->View() : nullptr;
}

CCommandTarget* ChildFrameFaces::ActiveViewTarget() {
    if (currentViewId == ID_VIEW_SOURCE) return sourceView ? &sourceView->Commands() : nullptr;
    if (currentViewId == ID_VIEW_PREVIEW) return &previewCommands;
    return nullptr;
}

int ChildFrameFaces::CurrentViewId() const { return currentViewId; }

bool ChildFrameFaces::FaceShown(int id) const {
    return beside ? (id == ID_VIEW_SOURCE || id == ID_VIEW_PREVIEW) && currentViewId != 0
                  : id == currentViewId && id != 0;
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
    const bool wasBeside = beside;
    beside = false;
    static_cast<FaceTabs*>(tabBar)->SetBothChosen(false);
    QWidget* view = ViewOf(id);
    if (!view) view = CreateView(id);
    // Every switch to the preview shows the text as it is now.
    if (id == ID_VIEW_PREVIEW && previewFace) previewFace->OnInitialUpdate();
    activeView = view;
    view->show();
    if (QWidget* other = ViewOf(id == ID_VIEW_SOURCE ? ID_VIEW_PREVIEW : ID_VIEW_SOURCE))
        other->hide();
    currentViewId = id;
    FocusActiveView();
    if (wasBeside && besideChanged) besideChanged(false);
}

void ChildFrameFaces::ShowBeside(int sourceShare) {
    if (!document) return;  // the window is closing
    const bool wasBeside = beside;
    if (!sourceWidget) CreateView(ID_VIEW_SOURCE);
    if (!previewView) CreateView(ID_VIEW_PREVIEW);
    beside = true;
    static_cast<FaceTabs*>(tabBar)->SetBothChosen(true);
    sourceWidget->show();
    previewView->show();
    sourceShare = std::clamp(sourceShare, 50, 950);
    // Before the window is laid out the splitter takes the sizes as proportions.
    const int width = std::max(faces->width() - faces->handleWidth(), 1000);
    faces->setSizes({width * sourceShare / 1000, width - width * sourceShare / 1000});
    // The source keeps the keyboard: the side by side view is for writing.
    activeView = sourceWidget;
    currentViewId = ID_VIEW_SOURCE;
    FocusActiveView();
    if (wasBeside) return;
    // Told first, so that what follows the page beside the source sees it load.
    if (besideChanged) besideChanged(true);
    if (previewFace) previewFace->OnInitialUpdate();
}

void ChildFrameFaces::FocusOtherPane() {
    FocusPane(currentViewId == ID_VIEW_SOURCE ? ID_VIEW_PREVIEW : ID_VIEW_SOURCE);
}

void ChildFrameFaces::FocusPane(int id) {
    if (!beside || !ViewOf(id)) return;
    activeView = ViewOf(id);
    currentViewId = id;
    FocusActiveView();
}

QWidget* ChildFrameFaces::ViewOf(int id) const {
    if (id == ID_VIEW_SOURCE) return sourceWidget;
    if (id == ID_VIEW_PREVIEW) return previewView;
    return nullptr;
}

QWidget* ChildFrameFaces::CreateView(int id) {
    if (id == ID_VIEW_SOURCE) {
        sourceWidget = new TextViewWidget;
        sourceView = &sourceWidget->CreateView<CViewHTMLSrc>(settings, &document->Buffer());
        sourceView->Search().SetProfile(profile);
        faces->insertWidget(0, sourceWidget);
        sourceWidget->InitialUpdate();
        return sourceWidget;
    }
    // The browser engine is loaded and started here, at the preview's first showing.
    QString error;
    if (PreviewModule* module = LoadPreviewModule(&error)) {
        previewFace = module->MakeFace(document, previewNotes);
        previewView = previewFace->Widget();
    } else {
        auto* problem = new QLabel(QStringLiteral("The preview cannot be shown: %1").arg(error));
        problem->setWordWrap(true);
        problem->setAlignment(Qt::AlignCenter);
        problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
        previewView = problem;
    }
    faces->addWidget(previewView);
    return previewView;
}

void ChildFrameFaces::DestroyViews() {
    activeView = nullptr;
    currentViewId = 0;
    beside = false;
    // The source view leaves its buffer as its window goes; the preview deletes its file.
    delete sourceWidget;
    sourceWidget = nullptr;
    sourceView = nullptr;
    delete previewView;
    previewView = nullptr;
    previewFace = nullptr;
}

void ChildFrameFaces::Close() {
    document = nullptr;
    DestroyViews();
}

void ChildFrameFaces::FocusActiveView() {
    if (activeView) activeView->setFocus(Qt::OtherFocusReason);
}
