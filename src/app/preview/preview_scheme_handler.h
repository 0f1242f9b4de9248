#pragma once

// The preview's own scheme: a page's document, a folder listing, or a part passed on.

#include <QWebEngineUrlSchemeHandler>

class PreviewRequestGuard;
class QWebEngineUrlRequestJob;

// Answers the preview's own scheme (see PreviewRequestGuard, which vets every request
// first): a page's or a frame's document is the local file's bytes, or a listing of the
// folder; a part is passed on to the file, so that the browser loads it as a file of
// another origin, and refused when it is asked for in CORS mode, which would let the page
// read it.
class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit PreviewSchemeHandler(PreviewRequestGuard* guard, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    PreviewRequestGuard* guard;
};
