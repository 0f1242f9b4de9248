// The "Edit with Tagvane" entry of the desktop's file manager, kept at each start.
#include "app/desktop_integration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <string>

#include "platform/own_files.h"

namespace {

const QStringList kTypes = {QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml")};
constexpr char kEntryId[] = "tagvane-edit-with.desktop";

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

QString UnescapeString(const QString& value) {
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        const char16_t next = value[++i].unicode();
        plain += next == 'n'   ? QChar(u'\n')
                 : next == 't' ? QChar(u'\t')
                 : next == 'r' ? QChar(u'\r')
                 : next == 's' ? QChar(u' ')
                               : QChar(next);
    }
    return plain;
}

// The first argument of an unescaped Exec value, with its quoting undone.
QString FirstArgument(const QString& exec) {
    QString argument;
    bool quoted = false;
    qsizetype i = 0;
    while (i < exec.size() && exec[i] == QLatin1Char(' ')) ++i;
    for (; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                argument += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                argument += c;
        } else if (c == QLatin1Char(' ')) {
            break;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else {
            argument += c;
        }
    }
    return argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// An XDG base folder: the variable when it names an absolute path (relative ones are to be
// ignored), the home's default otherwise.
QString UserFolder(const char* variable, const char* belowHome) {
    const QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QDir::homePath() + QLatin1Char('/') + QLatin1String(belowHome);
    return folder;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Written beside and renamed over, so that a desktop never reads half a file.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

// Where one of the desktop's files of this user may be written, links of ours followed;
// empty when it must not be. Another user's link or folder is said on stderr when `say`.
QString OwnPlace(const QString& path, bool makeFolder, bool say) {
    const own_files::Place place = own_files::CheckFile(QFile::encodeName(path).toStdString());
    // Said on stderr: this runs once, at start.
    const auto refused = [&](const std::string& why) {
        if (say)
            qWarning("Tagvane: the \"Edit with Tagvane\" entry is not written: %s.", why.c_str());
        return QString();
    };
    if (!place.problem.empty()) return place.error == EPERM ? refused(place.problem) : QString();
    const QString resolved = QFile::decodeName(QByteArray::fromStdString(place.path));
    if (!makeFolder) return resolved;
    std::string why;
    if (!own_files::MakeFolders(QFile::encodeName(QFileInfo(resolved).path()).toStdString(), 0777,
                                &why))
        return errno == EPERM ? refused(why) : QString();
    return resolved;
}

// The types' [Added Associations] in the user's mimeapps.list; whether the file changed.
bool Associate(bool add) {
    const QString path = OwnPlace(MimeAppsListPath(), add, false);
    if (path.isEmpty()) return false;
    const QByteArray before = ReadAll(path);
    if (!add && before.isEmpty()) return false;
    const QByteArray after =
        WithAddedAssociation(before, kTypes, QString::fromLatin1(kEntryId), add);
    return after != before && WriteWhole(path, after);
}

// The desktops read the per-user folder through its mimeinfo.cache once there is one, and a
// stale one hides a new entry; the tool writes it afresh from the folder's entries.
void RefreshMimeCache(const QString& applications) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty()) return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, {QStringLiteral("-q"), applications});
    if (!process.waitForStarted()) return;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// mimeapps.list, line by line: the group a line opens, and a key's name and values.
QByteArray GroupName(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    return t.startsWith('[') && t.endsWith(']') ? t.mid(1, t.size() - 2) : QByteArray();
}

QByteArray KeyName(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    const qsizetype eq = t.indexOf('=');
    return t.startsWith('#') || eq < 0 ? QByteArray() : t.left(eq).trimmed();
}

QList<QByteArray> Values(const QByteArray& line) {
    QList<QByteArray> values;
    for (const QByteArray& v : line.mid(line.indexOf('=') + 1).split(';'))
        if (!v.trimmed().isEmpty()) values << v.trimmed();
    return values;
}

// The line of `key` in the first group called `group`, or -1; `groupEnd` is where a new
// key of that group goes (after its last line that is not blank), or -1 with no such group.
qsizetype FindKey(const QList<QByteArray>& lines, const QByteArray& group, const QByteArray& key,
                  qsizetype* groupEnd) {
    *groupEnd = -1;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = GroupName(lines[i]);
        if (!name.isEmpty()) {
            if (inside) return -1;
            inside = name == group;
            if (inside) *groupEnd = i + 1;
            continue;
        }
        if (!inside) continue;
        if (!lines[i].trimmed().isEmpty()) *groupEnd = i + 1;
        if (KeyName(lines[i]) == key) return i;
    }
    return -1;
}

// A group that the line before `next` left empty goes with its header, and so do the blank
// lines that set it apart, so that taking an association away leaves no trace.
void DropIfEmpty(QList<QByteArray>& lines, qsizetype next) {
    qsizetype header = next - 1;
    while (header >= 0 && GroupName(lines[header]).isEmpty()) --header;
    if (header < 0) return;
    qsizetype end = header + 1;
    for (; end < lines.size() && GroupName(lines[end]).isEmpty(); ++end)
        if (!lines[end].trimmed().isEmpty()) return;
    qsizetype start = header;
    if (end == lines.size())
        while (start > 0 && lines[start - 1].trimmed().isEmpty()) --start;
    lines.remove(start, end - start);
}

}  // namespace

QString EditVerbExecLine(const QString& programPath) {
    return EscapeString(QuoteArgument(programPath) + QStringLiteral(" %F"));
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

QString EditVerbProgram(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return FirstArgument(UnescapeString(QString::fromUtf8(line.mid(5))));
    return {};
}

QString EditVerbEntryPath() {
    return UserFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/applications/") +
           QLatin1String(kEntryId);
}

QString MimeAppsListPath() {
    return UserFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/mimeapps.list");
}

QString InstalledEntryPath() {
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    // The user's own folder is no system folder, even where a session lists it there.
    const QString dataHome = QDir::cleanPath(UserFolder("XDG_DATA_HOME", ".local/share"));
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(dir) || QDir::cleanPath(dir) == dataHome) continue;
        const QString entry = dir + QStringLiteral("/applications/tagvane.desktop");
        if (QFileInfo(entry).isFile()) return entry;
    }
    return {};
}

QByteArray WithAddedAssociation(const QByteArray& list, const QStringList& types,
                                const QString& desktopId, bool add) {
    QList<QByteArray> lines = list.split('\n');
    // The piece after a final line break is no line.
    const bool endsOpen = !list.isEmpty() && !list.endsWith('\n');
    if (!endsOpen) lines.removeLast();
    const QByteArray id = desktopId.toUtf8();
    bool changed = false;
    for (const QString& typeName : types) {
        const QByteArray type = typeName.toUtf8();
        qsizetype end = -1;
        const qsizetype removed = FindKey(lines, "Removed Associations", type, &end);
        if (add && removed >= 0 && Values(lines[removed]).contains(id)) continue;
        const qsizetype at = FindKey(lines, "Added Associations", type, &end);
        if (at < 0) {
            if (!add) continue;
            const QByteArray line = type + '=' + id + ';';
            if (end < 0) {
                if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines << QByteArray();
                lines << "[Added Associations]" << line;
            } else {
                lines.insert(end, line);
            }
            changed = true;
            continue;
        }
        QList<QByteArray> values = Values(lines[at]);
        if (values.contains(id) == add) continue;
        if (add)
            values << id;
        else
            values.removeAll(id);
        changed = true;
        if (values.isEmpty()) {
            lines.removeAt(at);
            DropIfEmpty(lines, at);
            continue;
        }
        // The key and the blanks around its '=' as the user wrote them.
        const QByteArray& old = lines[at];
        qsizetype valueStart = old.indexOf('=') + 1;
        while (valueStart < old.size() && (old[valueStart] == ' ' || old[valueStart] == '\t'))
            ++valueStart;
        const QByteArray cr = old.endsWith('\r') ? QByteArray("\r") : QByteArray();
        lines[at] = old.left(valueStart) + values.join(';') + ';' + cr;
    }
    if (!changed) return list;
    QByteArray out = lines.join('\n');
    if (!lines.isEmpty()) out += '\n';
    return out;
}

bool RegisterEditVerb() {
    const QString program = QCoreApplication::applicationFilePath();
    const bool installed = !InstalledEntryPath().isEmpty();
    // Never through a link, nor into a folder, of another user (root run with their home):
    // they would choose which file gets the entry.
    const QString path = OwnPlace(EditVerbEntryPath(), !installed && !program.isEmpty(), true);
    if (path.isEmpty()) return false;
    const QString applications = QFileInfo(path).path();
    const QByteArray current = ReadAll(path);

    if (installed || program.isEmpty()) {
        // The package's entry offers the program; one left by a build that is gone would
        // offer a command that fails.
        const QString earlier = EditVerbProgram(current);
        if (current.isEmpty() || earlier.isEmpty() || QFileInfo::exists(earlier)) return false;
        if (!QFile::remove(path)) return false;
        Associate(false);
        RefreshMimeCache(applications);
        return false;
    }

    const QByteArray wanted = EditVerbEntry(program);
    bool changed = false;
    if (current != wanted) {
        if (!WriteWhole(path, wanted)) return false;
        changed = true;
    }
    if (Associate(true)) changed = true;
    if (changed) RefreshMimeCache(applications);
    return true;
}
