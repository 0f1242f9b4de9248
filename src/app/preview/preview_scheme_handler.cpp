// The preview's own scheme, answered from the local disk.
#include "app/preview/preview_scheme_handler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <cerrno>

#include "app/preview/preview_request_guard.h"

namespace {

using Job = QWebEngineUrlRequestJob;

// True when the request carries an Origin header, which the browser adds to a request in CORS
// mode. Header names have no fixed case, so the comparison ignores it.
bool AsksInCorsMode(const Job& job) {
    const auto headers = job.requestHeaders();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare("Origin", Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The folder and entry names are escaped before they enter the page, so a name holding "<" or "&"
// shows as text and adds no markup.
QByteArray FolderListing(const QString& folder) {
    const QString title = QStringLiteral("Index of %1").arg(folder).toHtmlEscaped();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                   title + QStringLiteral("</title></head>\n<body><h1>") + title +
                   QStringLiteral("</h1>\n<ul>\n");
    const QDir::Filters filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDot;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(filter, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        // The filter drops "." but keeps ".." as the way up, which the root folder doesn't need.
        if (folder == QLatin1String("/") && entry.fileName() == QLatin1String("..")) continue;
        const QString name = entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
        // A folder's closing slash stays as it is while other special characters are encoded:
        // "a#b" becomes "a%23b", or the link would end at the "#".
        const QString link = QString::fromLatin1(QUrl::toPercentEncoding(name, "/"));
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                    .arg(link.toHtmlEscaped(), name.toHtmlEscaped());
    }
    html += QStringLiteral("</ul>\n</body></html>\n");
    return html.toUtf8();
}

// The document at `url`: a regular file as it is, a folder as a listing. Nothing else is
// opened, so that a pipe or a device cannot hold the program up.
void ServeDocument(Job* job, const QUrl& url) {
    const QString path = url.path();
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before its type could
    // be checked. The check then uses this descriptor, not the path, so it judges the very file
    // that is served.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        job->fail(errno == EACCES || errno == EPERM ? Job::RequestDenied : Job::UrlNotFound);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        job->fail(Job::UrlNotFound);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (!path.endsWith(QLatin1Char('/'))) {
            // As a browser does, so that the listing's names are links into the folder.
            QUrl folder = url;
            // The path was read decoded, so it is set as decoded too; a "%" in a folder's name
            // stays a plain character.
            folder.setPath(path + QLatin1Char('/'), QUrl::DecodedMode);
            job->redirect(folder);
            return;
        }
        // The job is the parent of the buffer, as of the file below, so the data lives as long as
        // the job that reads it.
        auto* listing = new QBuffer(job);
        listing->setData(FolderListing(path));
        listing->open(QIODevice::ReadOnly);
        job->reply("text/html", listing);
        return;
    }
    auto* file = new QFile(job);
    // Once open, the QFile owns the descriptor and closes it; if this fails, it is closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        job->fail(Job::RequestFailed);
        return;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, file);
    job->reply(type.name().toUtf8(), file);
}

}  // namespace

// The guard is not owned and must outlive this handler. It has to be the one that intercepts the
// requests, since a ticket is only found in the set of the guard that issued it.
PreviewSchemeHandler::PreviewSchemeHandler(PreviewRequestGuard* guard, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), guard(guard) {}

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(Job::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    switch (PreviewRequestGuard::HostOf(url)) {
        case PreviewRequestGuard::Host::Page:
        case PreviewRequestGuard::Host::Frame:
            ServeDocument(job, url);
            return;
        // The redirect makes the browser ask again, now for a file address with a ticket in its
        // query, which the guard uses up as it lets the request through.
        case PreviewRequestGuard::Host::Part:
            if (AsksInCorsMode(*job))
                job->fail(Job::RequestDenied);
            else
                job->redirect(guard->AdmitFile(url));
            return;
        case PreviewRequestGuard::Host::Other:
            job->fail(Job::UrlInvalid);
            return;
    }
}
