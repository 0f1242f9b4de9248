// The preview's guard on every request for its own scheme or for a file.
#include "app/preview/preview_request_guard.h"

#include <QRandomGenerator>
#include <QWebEngineUrlRequestInfo>

const QByteArray PreviewRequestGuard::kScheme = "tagvane-preview";

namespace {

const QString kPageHost = QStringLiteral("page");
const QString kFramePrefix = QStringLiteral("frame-");
const QString kPartHost = QStringLiteral("part");
const QString kFileScheme = QStringLiteral("file");

using Info = QWebEngineUrlRequestInfo;

// What a request is for, as far as the address it may go to is concerned.
enum class Purpose { Page, Frame, Font, Part, Read };

Purpose PurposeOf(Info::ResourceType type) {
    switch (type) {
        case Info::ResourceTypeMainFrame:
            return Purpose::Page;
        case Info::ResourceTypeSubFrame:
        case Info::ResourceTypeObject:  // an object showing a document is a frame
            return Purpose::Frame;
        case Info::ResourceTypeFontResource:
            return Purpose::Font;
        case Info::ResourceTypeXhr:
        case Info::ResourceTypePing:
        case Info::ResourceTypeCspReport:
        case Info::ResourceTypePluginResource:
        case Info::ResourceTypeServiceWorker:
        case Info::ResourceTypeNavigationPreloadMainFrame:
        case Info::ResourceTypeNavigationPreloadSubFrame:
            return Purpose::Read;
        default:
            // Whatever else it is, a part's bytes reach the page only as a file of another
            // origin, which its script cannot read.
            return Purpose::Part;
    }
}

QUrl OnHost(QUrl url, const QString& host) {
    url.setScheme(QString::fromLatin1(PreviewRequestGuard::kScheme));
    url.setHost(host);
    return url;
}

QUrl AsFile(QUrl url) {
    url.setScheme(kFileScheme);
    url.setHost(QString());
    url.setQuery(QString());
    return url;
}

}  // namespace

PreviewRequestGuard::PreviewRequestGuard(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent) {}

QUrl PreviewRequestGuard::PageUrl(const QString& path) {
    // The file address's path, so that spaces, '#' or '?' in it are escaped as they must be.
    return OnHost(QUrl::fromLocalFile(path), kPageHost);
}

PreviewRequestGuard::Host PreviewRequestGuard::HostOf(const QUrl& url) {
    if (url.scheme() != QLatin1String(kScheme)) return Host::Other;
    const QString host = url.host();
    if (host == kPageHost) return Host::Page;
    if (host == kPartHost) return Host::Part;
    if (host.startsWith(kFramePrefix)) return Host::Frame;
    return Host::Other;
}

QUrl PreviewRequestGuard::AdmitFile(const QUrl& part) {
    QUrl file = AsFile(part);
    file.setQuery(IssueTicket());  // a file address ignores its query
    return file;
}

QString PreviewRequestGuard::IssueTicket() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QString ticket =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
    tickets.insert(ticket);
    return ticket;
}

bool PreviewRequestGuard::TakeTicket(const QString& ticket) { return tickets.remove(ticket); }

void PreviewRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const bool ours = url.scheme() == QLatin1String(kScheme);
    if (!ours && !url.isLocalFile()) return;  // the web is left as it is

    const QUrl initiator = info.initiator();  // empty when the program itself loads
    const bool fromPreview = initiator.isEmpty() || initiator.scheme() == QLatin1String(kScheme);
    const Purpose purpose = PurposeOf(info.resourceType());
    if (purpose == Purpose::Read || !fromPreview) {
        info.block(true);
        return;
    }

    const QString host = ours ? url.host() : QString();
    switch (purpose) {
        case Purpose::Page:
            if (host != kPageHost) info.redirect(OnHost(url, kPageHost));
            return;
        case Purpose::Frame:
            if (!(host.startsWith(kFramePrefix) && TakeTicket(host.mid(kFramePrefix.size()))))
                info.redirect(OnHost(url, kFramePrefix + IssueTicket()));
            return;
        case Purpose::Font:
            if (ours) info.redirect(AsFile(url));
            return;
        case Purpose::Part:
            if (ours ? host != kPartHost : !TakeTicket(url.query()))
                info.redirect(OnHost(url, kPartHost));
            return;
        case Purpose::Read:
            return;
    }
}
