#pragma once

// Setting up the embedded browser for the preview, before and after the application starts.

#include <QByteArray>

class QWebEnginePage;

// What the embedded browser needs before it is first used, the preview's own scheme and
// its way of drawing among it; may be called before the QApplication exists. Only the first call does anything.
void PrepareWebEngine();

// Whether the browser draws its pages on the processor, as it does unless the user names
// Qt Quick's drawing in the environment (QT_QUICK_BACKEND, e.g. "rhi" for the graphics card).
bool DrawsOnTheProcessor();

// Readies the browser engine for the first page, once the QApplication exists: what
// PrepareWebEngine does and the rendering context the browser shares.
void StartWebEngine();

// The browser's command-line flags given the ones already set: the browser engine refuses
// to start its sandbox as root, so only then is the sandbox switched off.
QByteArray ChromiumFlagsFor(const QByteArray& current, bool runningAsRoot);

// Makes `page` a preview, whose script cannot read local files: its profile answers the
// preview's scheme and vets every request for it and for files (PreviewRequestGuard), and
// a local page it might still come to cannot read other local files. Everything else of
// the page, its script first, stays as a browser has it.
void SetUpPreviewPage(QWebEnginePage* page);
