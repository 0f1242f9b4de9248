#pragma once

// The preview as the windows use it. Its code and the browser engine live in a module of
// their own (libtagvane_preview.so), loaded the first time a preview is shown, so that a
// program that never shows one never starts the engine (PreviewModuleLoader). The windows
// reach it through these interfaces only: nothing of it is linked into the program.

#include <QString>
#include <functional>
#include <memory>

#include "platform/geometry.h"

class CTagvaneDoc;
class CTagvaneView;
class CTextBuffer;
class PreviewLedger;
class PreviewPageLink;
class QWidget;

// Whether the user named Qt Quick's drawing in the environment (QT_QUICK_BACKEND, or its
// old name QMLSCENE_DEVICE), which the browser engine follows: the program then chooses
// none of its own.
inline bool UserNamedPreviewDrawing() {
    return !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
           !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE");
}

// The Preview face of a document window (CTagvaneView).
class PreviewFace {
public:
    virtual ~PreviewFace() = default;
    // The face's widget; owned by the widget it is put into.
    virtual QWidget* Widget() = 0;
    virtual CTagvaneView* View() = 0;
    virtual void OnInitialUpdate() = 0;
    virtual void OnUpdate() = 0;
    virtual void SetNotice(const QString& text) = 0;
    virtual void Print() = 0;
    virtual void PrintPreview() = 0;
};

// The page beside the source in step with it (PreviewPageLink).
class PreviewLinkFace {
public:
    virtual ~PreviewLinkFace() = default;
    virtual PreviewPageLink* Link() = 0;
    virtual void SetOn(bool on) = 0;
    virtual void SetFollowCaret(bool follow) = 0;
    virtual void ForgetBuffer() = 0;
};

// What the module makes. Its first use starts the browser engine.
class PreviewModule {
public:
    // A new Preview face, its files noted in `previewNotes` (none: not noted).
    virtual PreviewFace* MakeFace(CTagvaneDoc* doc, PreviewLedger* previewNotes) = 0;
    // Links `face`, beside the source of `buffer`: `caret` tells where the source's caret
    // is, `picked` is told where a Ctrl+click in the page puts it.
    virtual std::unique_ptr<PreviewLinkFace> MakeLink(PreviewFace& face, CTextBuffer& buffer,
                                                      std::function<CPoint()> caret,
                                                      std::function<void(CPoint)> picked) = 0;

protected:
    ~PreviewModule() = default;
};

// The module's one export: its PreviewModule, which lives as long as the program.
extern "C" PreviewModule* tagvane_preview_module();
#define TAGVANE_PREVIEW_MODULE_SYMBOL "tagvane_preview_module"
