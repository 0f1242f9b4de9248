#pragma once

// The preview's guard on every request, so that a page's script reads no local file.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// The preview's documents come from a scheme of our own, tagvane-preview://HOST/PATH, PATH
// being a path on the local disk, so that a page loads its own parts while its script reads
// no local file. File pages cannot give both in this browser: with
// LocalContentCanAccessFileUrls on, a file page's script reads every local file the user
// can; with it off, the page loads none of its own style sheets, images, scripts or frames.
// Nor may a scheme handler answer with a part's bytes: the page could read them whatever
// their origin. So a part's bytes reach the page only as a file the browser loads itself,
// for a page of another origin: shown, never readable by its script, as in a browser.
//
// The host says what a request is for, and this guard makes every request for the scheme
// or for a file say so truthfully before the handler sees it:
//   page       the document of the main frame; one origin for every preview, as file
//              pages share their storage in a browser;
//   frame-T    the document of a frame, T a ticket used once, so that every frame's
//              document is an origin of its own that its parent cannot script;
//   part       anything else the page loads; the handler passes it on to the file with a
//              ticket that lets that one request through.
// Script requests (XMLHttpRequest, fetch, beacons) for these addresses are refused, and so
// is every request for them from a page that is not a preview (a web page the preview
// went on to). Fonts go to the file directly: the browser loads them by CORS, which it
// grants preview pages for files, and a font's bytes never reach a script.
class PreviewRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    static const QByteArray kScheme;
    enum class Host { Page, Frame, Part, Other };

    explicit PreviewRequestGuard(QObject* parent = nullptr);

    // The address of the main frame's document for the local file `path`.
    static QUrl PageUrl(const QString& path);
    static Host HostOf(const QUrl& url);
    // The file a part names, with a ticket to pass the guard once.
    QUrl AdmitFile(const QUrl& part);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString IssueTicket();
    bool TakeTicket(const QString& ticket);

    QSet<QString> tickets;  // issued and not yet used
};
