// Setting up the embedded browser: its flags, the preview scheme and its profile.
#include "app/preview/webengine_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

#include "app/preview/preview_request_guard.h"
#include "app/preview/preview_scheme_handler.h"
#include "app/preview_face.h"

namespace {
const char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
const QByteArray kNoSandbox = "--no-sandbox";

void RegisterPreviewScheme() {
    QWebEngineUrlScheme scheme(PreviewRequestGuard::kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, as file pages are: the page keeps the features of a secure context and may
    // still load parts over plain http. Local access lets it show local files, which the
    // guard makes it load as files of another origin. Not CORS-enabled: no script fetches
    // from it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}
}  // namespace

QByteArray ChromiumFlagsFor(const QByteArray& current, bool runningAsRoot) {
    if (!runningAsRoot) return current;
    const QByteArray trimmed = current.trimmed();
    if (current.simplified().split(' ').contains(kNoSandbox)) return current;
    return trimmed.isEmpty() ? kNoSandbox : trimmed + ' ' + kNoSandbox;
}

// Qt's own setter of the context every context shares with (part of its public ABI, declared
// in a private header only).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

bool DrawsOnTheProcessor() { return !UserNamedPreviewDrawing(); }

void PrepareWebEngine() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    const QByteArray current = qgetenv(kFlagsVariable);
    const QByteArray flags = ChromiumFlagsFor(current, ::geteuid() == 0);
    if (flags != current) qputenv(kFlagsVariable, flags);
    RegisterPreviewScheme();
    // A browser drawing through OpenGL makes the window it is in compose all of itself
    // through OpenGL at every repaint, a key's in any document for good once a page has
    // been shown (10 ms a key on software GL against 0.1 ms). Drawn on the processor, the
    // page is an image among the widgets and the window paints only what changed.
    if (DrawsOnTheProcessor()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void StartWebEngine() {
    PrepareWebEngine();
    // The browser draws with a context shared with the widgets'. The toolkit makes that
    // context with the application object when asked to (Qt::AA_ShareOpenGLContexts), but
    // making it costs some 60 MiB on software GL: the program only makes it here, before the
    // first page. Made even when it fails (no GL on this display), as the toolkit does: the
    // browser then composes without it.
    if (QOpenGLContext::globalShareContext() != nullptr || qGuiApp == nullptr) return;
    auto* context = new QOpenGLContext(qGuiApp);
    context->create();
    qt_gl_set_global_share_context(context);
}

void SetUpPreviewPage(QWebEnginePage* page) {
    QWebEngineProfile* profile = page->profile();
    if (profile->urlSchemeHandler(PreviewRequestGuard::kScheme) == nullptr) {
        // On the profile, so that every page of it is vetted: the handler answers whoever
        // asks, and trusts the guard to have vetted the request.
        auto* guard = new PreviewRequestGuard(profile);
        profile->setUrlRequestInterceptor(guard);
        profile->installUrlSchemeHandler(PreviewRequestGuard::kScheme,
                                         new PreviewSchemeHandler(guard, profile));
    }
    // No preview document is a file page, but should one be reached, it reads no files.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
}
