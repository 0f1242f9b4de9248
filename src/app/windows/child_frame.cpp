// A document window: its commands, its title, its place, and closing with its document.
#include "app/windows/child_frame.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QSplitter>
#include <QTimer>

#include "app/document/tagvane_doc.h"
#include "app/preview_face.h"
#include "app/preview_module_loader.h"
#include "app/windows/frame_placement.h"
#include "app/windows/live_preview.h"
#include "editor/search/find_dialog_model.h"
#include "editor/ui/text_view_printing.h"
#include "editor/ui/text_view_widget.h"
#include "html/view_html_src.h"
#include "platform/profile.h"
#include "res/command_ids.h"
#include "res/icon_files.h"

namespace {
const char kSection[] = "Child Windows";
const char kBesideEntry[] = "PreviewBeside";
const char kSplitEntry[] = "BesideSplit";  // the source pane's share, in thousandths
const char kFollowEntry[] = "FollowCaret";
}  // namespace

CChildFrame::CChildFrame(CTagvaneDoc* doc, const SyntaxSettings& settings, Profile* profile,
                         PreviewLedger* previewNotes)
    : document(doc),
      profile(profile),
      placement(new CFramePlacement(this, "Child Windows", profile)),
      faces(doc, settings, profile, previewNotes) {
    setAttribute(Qt::WA_DeleteOnClose);
    // One icon for every document window, so that its drawing at the title bar's size is
    // made once, not for each window. Kept to the end of the process, past the application.
    static const QIcon* const documentIcon =
        new QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(IconFile(IDR_TAGVNTYPE)));
    setWindowIcon(*documentIcon);

    setWidget(faces.Client());
    resize(640, 480);

    Handle(ID_VIEW_SOURCE, [this] { ShowFace(ID_VIEW_SOURCE); });
    Update(ID_VIEW_SOURCE, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(faces.FaceShown(ID_VIEW_SOURCE));
    });
    Handle(ID_VIEW_PREVIEW, [this] { ShowFace(ID_VIEW_PREVIEW); });
    Update(ID_VIEW_PREVIEW, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(faces.FaceShown(ID_VIEW_PREVIEW));
    });
    Handle(ID_VIEW_BESIDE, [this] { ShowBeside(!IsBeside()); });
    Update(ID_VIEW_BESIDE, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(IsBeside());
    });
    Handle(ID_VIEW_FOLLOW_CARET, [this] {
        followCaret = !followCaret;
        if (this->profile) this->profile->WriteInt(kSection, kFollowEntry, followCaret ? 1 : 0);
        if (link) link->SetFollowCaret(followCaret);
    });
    Update(ID_VIEW_FOLLOW_CARET, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(followCaret);
    });
    // The next and the previous pane are the same one of two.
    for (int id : {ID_NEXT_PANE, ID_PREV_PANE}) {
        Handle(id, [this] { faces.FocusOtherPane(); });
        Update(id, [this](CmdUI& ui) { ui.Enable(IsBeside()); });
    }
    Handle(ID_VIEW_TOGGLE, [this] {
        // From both faces back to the one the user is in.
        if (IsBeside())
            ShowFace(CurrentViewId());
        else if (CurrentViewId() == ID_VIEW_SOURCE)
            ShowFace(ID_VIEW_PREVIEW);
        else if (CurrentViewId() == ID_VIEW_PREVIEW)
            ShowFace(ID_VIEW_SOURCE);
    });
    Handle(ID_VIEW_REFRESH, [this] {
        if (document) document->UpdateAllViews();
    });
    Update(ID_VIEW_REFRESH, [this](CmdUI& ui) { ui.Enable(faces.FaceShown(ID_VIEW_PREVIEW)); });
    // The source face prints its text; these reach the window when the source is shown.
    const auto sourcePrinting = [this](CmdUI& ui) {
        ui.Enable(CurrentViewId() == ID_VIEW_SOURCE && SourceView() && this->profile);
    };
    Handle(ID_FILE_PRINT, [this] {
        if (CurrentViewId() == ID_VIEW_SOURCE && SourceView() && this->profile)
            RunPrintDialog(*SourceView(), SharedPrinter(), *this->profile, this);
    });
    Update(ID_FILE_PRINT, sourcePrinting);
    Handle(ID_FILE_PRINT_DIRECT, [this] {
        if (CurrentViewId() == ID_VIEW_SOURCE && SourceView() && this->profile)
            RunPrintDirect(*SourceView(), SharedPrinter(), *this->profile);
    });
    Update(ID_FILE_PRINT_DIRECT, sourcePrinting);
    Handle(ID_FILE_PRINT_PREVIEW, [this] {
        if (CurrentViewId() == ID_VIEW_SOURCE && SourceView() && this->profile)
            RunPrintPreview(*SourceView(), SharedPrinter(), *this->profile, this);
    });
    Update(ID_FILE_PRINT_PREVIEW, sourcePrinting);
    Handle(ID_FILE_PAGE_SETUP, [this] {
        if (this->profile) RunPageSetupDialog(*this->profile, this);
    });
    Update(ID_FILE_PAGE_SETUP, [this](CmdUI& ui) { ui.Enable(this->profile != nullptr); });

    connect(doc, &CTagvaneDoc::titleChanged, this, &CChildFrame::UpdateTitle);
    connect(doc, &CTagvaneDoc::modifiedChanged, this, &CChildFrame::UpdateTitle);
    connect(doc, &CTagvaneDoc::viewsUpdateRequested, this, &CChildFrame::UpdateViews);
    connect(doc, &CTagvaneDoc::closeRequested, this, &CChildFrame::CloseWithoutPrompt);
    // A text read again keeps the caret on its line and the view where it was.
    connect(doc, &CTagvaneDoc::aboutToReload, this, [this] {
        if (!SourceView()) return;
        placeBeforeReload = {SourceView()->CursorPos(), SourceView()->TopLine()};
    });
    connect(doc, &CTagvaneDoc::reloaded, this, [this] {
        if (!SourceView() || !placeBeforeReload) return;
        const auto [caret, top] = *placeBeforeReload;
        placeBeforeReload.reset();
        const CTextBuffer& text = document->Buffer();
        const int line = std::min(caret.y, text.LineCount() - 1);
        int x = std::min(caret.x, text.LineLength(line));
        // On a character's first byte: a UTF-8 character is one caret stop.
        if (x < text.LineLength(line)) x = SourceView()->PrevCharPos(line, x + 1);
        SourceView()->ScrollToTopLine(top);
        SourceView()->PlaceCursor(CPoint(x, line));
    });

    live = std::make_unique<LivePreview>(doc->Buffer(), [this] {
        if (faces.Preview()) faces.Preview()->OnUpdate();
    });
    connect(live.get(), &LivePreview::tooLargeChanged, this, [this](bool tooLarge) {
        if (!faces.Preview()) return;
        faces.Preview()->SetNotice(
            tooLarge ? QStringLiteral("This page is larger than %1 MB: the preview follows it "
                                      "on Refresh Preview (F5) only.")
                           .arg(LivePreview::kLiveLimitBytes >> 20)
                     : QString());
    });
    faces.OnBesideChanged([this](bool beside) { BesideChanged(beside); });
    connect(faces.Splitter(), &QSplitter::splitterMoved, this, &CChildFrame::KeepSplit);

    // The source face is made now; the preview, and with it the browser engine, at its
    // first showing.
    ShowFace(ID_VIEW_SOURCE);
    if (profile) followCaret = profile->GetInt(kSection, kFollowEntry, 1) != 0;
    if (profile && profile->GetInt(kSection, kBesideEntry, 0) != 0) ShowBeside(true);
    UpdateTitle();
}

PreviewPageLink* CChildFrame::PageLink() const { return link ? link->Link() : nullptr; }

CChildFrame::~CChildFrame() {
    if (!placementSaved) placement->SavePlacement();
    EndLinks();
    faces.DestroyViews();
}

void CChildFrame::EndLinks() {
    // The document and its text may be gone already; the link goes before the preview.
    if (document) {
        live->SetOn(false);
    } else {
        live->ForgetBuffer();
        if (link) link->ForgetBuffer();
    }
    link.reset();
}

void CChildFrame::ShowBeside(bool on) {
    if (on == IsBeside()) return;
    if (!on) {
        ShowFace(CurrentViewId());
        return;
    }
    faces.ShowBeside(profile ? profile->GetInt(kSection, kSplitEntry, 500) : 500);
}

void CChildFrame::BesideChanged(bool beside) {
    live->SetOn(beside);
    if (beside && !link && faces.Preview() && document) {
        // The face exists: the module is loaded.
        link = LoadPreviewModule()->MakeLink(
            *faces.Preview(), document->Buffer(),
            [this] { return SourceView() ? SourceView()->CursorPos() : CPoint(-1, -1); },
            [this](CPoint at) { PutCaretAt(at); });
    }
    if (link) {
        link->SetFollowCaret(followCaret);
        link->SetOn(beside);
    }
    if (!beside && faces.Preview()) faces.Preview()->SetNotice(QString());
    if (profile) profile->WriteInt(kSection, kBesideEntry, beside ? 1 : 0);
}

void CChildFrame::PutCaretAt(CPoint at) {
    CViewHTMLSrc* view = SourceView();
    if (!view || !document) return;
    // Where the page's text had it; the text may have changed since.
    const CTextBuffer& text = document->Buffer();
    const int line = std::clamp(at.y, 0, text.LineCount() - 1);
    int x = std::clamp(at.x, 0, text.LineLength(line));
    if (x < text.LineLength(line)) x = view->PrevCharPos(line, x + 1);  // on a character
    SelectAndShow(*view, CPoint(x, line), CPoint(x, line));
    faces.FocusPane(ID_VIEW_SOURCE);
}

void CChildFrame::KeepSplit() {
    const QList<int> sizes = faces.Splitter()->sizes();
    if (!profile || sizes.size() != 2 || sizes[0] + sizes[1] <= 0) return;
    profile->WriteInt(kSection, kSplitEntry, sizes[0] * 1000 / (sizes[0] + sizes[1]));
}

std::vector<CChildFrame*> CChildFrame::WindowsShowing(const QMdiArea* area,
                                                      const CTagvaneDoc* doc) {
    std::vector<CChildFrame*> windows;
    if (!area || !doc) return windows;
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder)) {
        auto* frame = qobject_cast<CChildFrame*>(window);
        if (frame && !frame->closing && frame->document == doc) windows.push_back(frame);
    }
    return windows;
}

std::vector<CChildFrame*> CChildFrame::DocumentWindows() const {
    if (closing || !document) return {};
    // A window not yet in an area is its document's only one as far as it can tell.
    if (!mdiArea()) return {const_cast<CChildFrame*>(this)};
    return WindowsShowing(mdiArea(), document);
}

void CChildFrame::NumberDocumentWindows() { NumberWindows(DocumentWindows()); }

void CChildFrame::NumberWindows(const std::vector<CChildFrame*>& windows) {
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) windows[i]->SetWindowNumber(count > 1 ? i + 1 : 0);
}

void CChildFrame::InitialUpdateFrame() {
    if (SourceWidget()) SourceWidget()->InitialUpdate();
    // A preview that is not shown writes no file: every switch to it refreshes it anyway.
    if (faces.Preview() && faces.FaceShown(ID_VIEW_PREVIEW)) faces.Preview()->OnInitialUpdate();
}

void CChildFrame::ActivateFrame() {
    // While the document windows are maximised the area hands that state on to a window
    // added to it. Placed at its stored rectangle in that state, the window would be a box
    // without a title bar in a corner of the area: it takes the rectangle as a normal
    // window and then joins the others maximised, as on every desktop.
    const bool joinsMaximised = isMaximized();
    if (joinsMaximised) setWindowState(windowState() & ~Qt::WindowMaximized);
    PlacementShow show = placement->LoadPlacement();
    if (joinsMaximised && show == PlacementShow::Normal) show = PlacementShow::Maximized;
    placement->ShowOwner(show);
    if (show == PlacementShow::Minimized || show == PlacementShow::MinimizedFromMaximized) return;
    if (mdiArea()) mdiArea()->setActiveSubWindow(this);
    FocusActiveView();
}

void CChildFrame::UpdateViews() {
    if (SourceView()) SourceView()->OnUpdate();
    if (faces.Preview() && faces.FaceShown(ID_VIEW_PREVIEW)) faces.Preview()->OnUpdate();
}

void CChildFrame::SetWindowNumber(int number) {
    windowNumber = number;
    UpdateTitle();
}

void CChildFrame::UpdateTitle() {
    if (!document) return;
    QString title = document->Title();
    if (windowNumber > 0) title += QLatin1Char(':') + QString::number(windowNumber);
    // The desktop's mark of unsaved changes.
    if (document->IsModified()) title += QLatin1Char('*');
    setWindowTitle(title);
}

QSize CChildFrame::sizeHint() const {
    if (QMdiArea* area = mdiArea()) {
        const QSize space = area->viewport()->size();
        if (space.width() > 0 && space.height() > 0) return space * 3 / 4;
    }
    return QSize(640, 480);
}

void CChildFrame::CloseWithoutPrompt() {
    promptOnClose = false;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (closing || !document) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // Only the last window of a modified document asks; Cancel keeps it open.
    const bool ask = promptOnClose && DocumentWindows().size() == 1;
    promptOnClose = true;
    if (ask && document->IsModified()) {
        // The question waits until the close button's own handling is over: asked from
        // inside it, a Cancel left the button deaf to the next click.
        event->ignore();
        if (!questionPending) {
            questionPending = true;
            QTimer::singleShot(0, this, [this] {
                questionPending = false;
                if (document && document->SaveModified()) CloseWithoutPrompt();
            });
        }
        return;
    }
    closing = true;
    EndLinks();
    placement->SavePlacement();
    placementSaved = true;
    CTagvaneDoc* doc = document;
    // The windows that stay are numbered again without this one.
    const std::vector<CChildFrame*> staying = WindowsShowing(mdiArea(), doc);
    disconnect(doc, nullptr, this, nullptr);
    document = nullptr;
    NumberWindows(staying);
    // The views go now, while the document and its buffer still exist.
    faces.Close();
    QMdiSubWindow::closeEvent(event);
    Q_EMIT closed(doc);
}
