// The "Edit with Tagvane" entry of the desktop's file manager, written at each start.
#include "app/desktop_integration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <string>

#include "platform/own_files.h"

namespace {

// Inside double quotes of an Exec value these four keep their meaning only when escaped.
QString QuoteArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');  // a lone '%' would start a field code
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A desktop file's string value escapes backslashes and control characters once more;
// readers undo this before they look at the quoting.
QString EscapeString(const QString& value) {
    QString escaped;
    for (QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                escaped += QStringLiteral("\\\\");
                break;
            case '\n':
                escaped += QStringLiteral("\\n");
                break;
            case '\t':
                escaped += QStringLiteral("\\t");
                break;
            case '\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

QString EditVerbExecLine(const QString& programPath) {
    return EscapeString(QuoteArgument(programPath) + QStringLiteral(" %f"));
}

QByteArray EditVerbEntry(const QString& programPath) {
    QString entry = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Edit with Tagvane\n"
        "Icon=tagvane\n"
        "MimeType=text/html;application/xhtml+xml;\n"
        "NoDisplay=true\n"
        "Terminal=false\n");
    entry += QStringLiteral("Exec=") + EditVerbExecLine(programPath) + QLatin1Char('\n');
    return entry.toUtf8();
}

QString EditVerbEntryPath() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative paths in the XDG variables are to be ignored.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/applications/tagvane-edit-with.desktop");
}

bool RegisterEditVerb() {
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty()) return false;
    // Never through a link, nor into a folder, of another user (root run with their home):
    // they would choose which file gets the entry. Said on stderr: this runs once, at start.
    const auto refused = [](const std::string& why) {
        qWarning("Tagvane: the \"Edit with Tagvane\" entry is not written: %s.", why.c_str());
        return false;
    };
    const own_files::Place entry =
        own_files::CheckFile(QFile::encodeName(EditVerbEntryPath()).toStdString());
    if (!entry.problem.empty()) return entry.error == EPERM ? refused(entry.problem) : false;
    // Links of our own followed, so that the entry is written where they lead.
    const QString path = QFile::decodeName(QByteArray::fromStdString(entry.path));
    std::string why;
    if (!own_files::MakeFolders(QFile::encodeName(QFileInfo(path).path()).toStdString(), 0777,
                                &why))
        return errno == EPERM ? refused(why) : false;
    // Written beside and renamed over, so that a file manager never reads half an entry.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(EditVerbEntry(program));
    return file.commit();
}
