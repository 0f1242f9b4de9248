// The preview module's one export: what it makes for the windows.
#include <QObject>

#include "app/preview/page_link.h"
#include "app/preview/tagvane_view.h"
#include "app/preview/webengine_setup.h"
#include "app/preview_face.h"

namespace {
// Builds the preview's view, and the link between a view and a text buffer, behind the
// PreviewModule interface. The host gets the module from the exported function below, and the
// caller of MakeFace receives a face with no parent widget.
class Module final : public PreviewModule {
public:
    PreviewFace* MakeFace(CTagvaneDoc* doc, PreviewLedger* previewNotes) override {
        // Must come before the view, whose constructor already creates a browser.
        StartWebEngine();
        return new CTagvaneView(doc, previewNotes);
    }

    std::unique_ptr<PreviewLinkFace> MakeLink(PreviewFace& face, CTextBuffer& buffer,
                                              std::function<CPoint()> caret,
                                              std::function<void(CPoint)> picked) override {
        auto link = std::make_unique<PreviewPageLink>(*face.View(), buffer, std::move(caret));
        QObject::connect(link.get(), &PreviewPageLink::picked, link.get(), std::move(picked));
        return link;
    }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) PreviewModule* tagvane_preview_module() {
    // Built on the first call and shared by later ones; callers must not delete it.
    static Module module;
    return &module;
}
