#include "platform/qt/qsettings_profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/code_page.h"
#include "platform/own_files.h"

namespace {
QString FromBytes(std::string_view bytes) { return QString::fromStdU16String(BytesToUtf16(bytes)); }

std::string ToBytes(const QString& text) { return Utf16ToBytes(text.toStdU16String()); }

// Values come from the file as text, but QSettings hands back what this process wrote
// (also through another QSettings on the same file) in the type it was written in.
bool IsInteger(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

QString UserSettingsPath() {
    // Looked up at every construction, so a changed XDG_CONFIG_HOME is honoured.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Marrowick/Tagvane.conf");
}

QString GroupName(std::string_view section) {
    return FromBytes(section).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The QSettings key of a value; empty when the entry has no name.
QString KeyOf(std::string_view section, std::string_view entry) {
    if (entry.empty()) return {};
    QString key = FromBytes(entry);
    return section.empty() ? key : GroupName(section) + QLatin1Char('/') + key;
}

std::string Words(const QString& text) { return text.toStdString(); }

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray Local(const QString& path) { return QFile::encodeName(path); }

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// What a settings name leads to: the path a write would replace, or why none may be.
struct WriteTarget {
    QString path;
    std::string problem;
};

// Follows symbolic links by hand (not canonicalFilePath, which needs the end to exist), so
// that a dangling link names the file to create and a loop is caught; a link of another
// user is not followed at all, for reading or writing.
WriteTarget ResolveWriteTarget(const QString& name) {
    const QString absolute = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    const own_files::Place place = own_files::Follow(Local(absolute).toStdString());
    const QString path = QFile::decodeName(QByteArray::fromStdString(place.path));
    if (!place.problem.empty()) return {path, place.problem};
    // Nothing there: a write makes the file, or WriteProblem tells why it cannot.
    if (!place.exists || place.type == S_IFREG) return {path, {}};
    const QString kind = QString::fromLatin1(KindOf(place.type));
    if (path == absolute) return {path, Words(QStringLiteral("%1 is %2").arg(Shown(path), kind))};
    return {
        path,
        Words(
            QStringLiteral("%1 leads to %2, which is %3").arg(Shown(absolute), Shown(path), kind))};
}

std::string FolderProblem(const QString& folder, int error) {
    const QString shown = Shown(folder);
    switch (error) {
        case EACCES:
            return Words(QStringLiteral("the folder %1 is not writable").arg(shown));
        case EPERM:
            return Words(QStringLiteral("the folder %1 cannot be changed (it is marked immutable)")
                             .arg(shown));
        case EROFS:
            return Words(QStringLiteral("the folder %1 is on a read-only file system").arg(shown));
        default:
            return Words(QStringLiteral("the folder %1 cannot be written (%2)")
                             .arg(shown, SystemError(error)));
    }
}

std::string FileProblem(const QString& file, int error) {
    const QString shown = Shown(file);
    switch (error) {
        case EACCES:
            return Words(QStringLiteral("%1 is read-only").arg(shown));
        case EPERM:
            return Words(
                QStringLiteral("%1 cannot be changed (it is marked immutable)").arg(shown));
        case EROFS:
            return Words(QStringLiteral("%1 is on a read-only file system").arg(shown));
        default:
            return Words(
                QStringLiteral("%1 cannot be written (%2)").arg(shown, SystemError(error)));
    }
}

// Why a regular file (or nothing) at `target` cannot be written: the file is replaced by
// a new one made in its folder, so the folder must take new files. A folder that does
// not exist yet is made by the write, so the nearest one that exists decides.
std::string WriteProblem(const QString& target) {
    const QString folder = QFileInfo(target).path();
    QString existing = folder;
    struct stat st;
    while (stat(Local(existing).constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return FolderProblem(existing, errno);
        const QString parent = QFileInfo(existing).path();
        if (parent == existing) return FolderProblem(existing, errno);
        existing = parent;
    }
    if (!S_ISDIR(st.st_mode))
        return Words(QStringLiteral("%1 is not a folder").arg(Shown(existing)));
    if (access(Local(existing).constData(), W_OK | X_OK) != 0)
        return FolderProblem(existing, errno);
    if (existing == folder && access(Local(target).constData(), F_OK) == 0 &&
        access(Local(target).constData(), W_OK) != 0)
        return FileProblem(target, errno);
    return {};
}

// Marks a write as under way for as long as it lasts, however it ends.
class WritingScope {
public:
    explicit WritingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~WritingScope() { flag_ = false; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    bool& flag_;
};
}  // namespace

QSettingsProfile::QSettingsProfile() : QSettingsProfile(UserSettingsPath()) {
    // Said once at start; the box at exit says it again when the settings are not saved.
    const own_files::Place place = own_files::CheckFile(Local(path_).toStdString());
    if (place.error == EPERM) {
        qWarning("Tagvane: the settings will not be saved to %s: %s.", qUtf8Printable(Shown(path_)),
                 place.problem.c_str());
    }
}

QSettingsProfile::QSettingsProfile(const QString& filePath) : path_(filePath) {
    const WriteTarget target = ResolveWriteTarget(path_);
    if (target.problem.empty())
        reader_ = std::make_unique<QSettings>(target.path, QSettings::IniFormat);
}

QSettingsProfile::~QSettingsProfile() { Flush(); }

QVariant QSettingsProfile::Value(const QString& key) const {
    auto it = pending_.find(key);
    if (it != pending_.end()) return it->second;
    return reader_ ? reader_->value(key) : QVariant();
}

bool QSettingsProfile::Put(const QString& key, QVariant value) {
    if (key.isEmpty()) return false;
    pending_[key] = std::move(value);
    return true;
}

int QSettingsProfile::GetInt(std::string_view section, std::string_view entry, int def) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return def;
    QVariant value = Value(key);
    bool ok = false;
    qlonglong number = 0;
    if (value.typeId() == QMetaType::QString)
        number = value.toString().trimmed().toLongLong(&ok);
    else if (IsInteger(value))
        number = value.toLongLong(&ok);
    // Integers are 32-bit words: a file may spell one unsigned (colours) or signed.
    if (!ok || number < INT32_MIN || number > UINT32_MAX) return def;
    return static_cast<int>(static_cast<std::uint32_t>(number));
}

bool QSettingsProfile::WriteInt(std::string_view section, std::string_view entry, int value) {
    return Put(KeyOf(section, entry), value);
}

std::string QSettingsProfile::GetString(std::string_view section, std::string_view entry,
                                        std::string_view def) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return std::string(def);
    QVariant value = Value(key);
    switch (value.typeId()) {
        case QMetaType::QString:
            return ToBytes(value.toString());
        // An unquoted text with commas in a hand-edited file reads as a list.
        case QMetaType::QStringList:
            return ToBytes(value.toStringList().join(QLatin1Char(',')));
        default:
            return IsInteger(value) ? ToBytes(value.toString()) : std::string(def);
    }
}

bool QSettingsProfile::WriteString(std::string_view section, std::string_view entry,
                                   std::string_view value) {
    return Put(KeyOf(section, entry), FromBytes(value));
}

bool QSettingsProfile::GetBinary(std::string_view section, std::string_view entry,
                                 std::vector<std::uint8_t>& out) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return false;
    QVariant value = Value(key);
    if (value.typeId() != QMetaType::QByteArray) return false;
    QByteArray bytes = value.toByteArray();
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool QSettingsProfile::WriteBinary(std::string_view section, std::string_view entry,
                                   const void* data, std::size_t size) {
    return Put(KeyOf(section, entry),
               QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
}

bool QSettingsProfile::HasValue(std::string_view section, std::string_view entry) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return false;
    return pending_.count(key) != 0 || (reader_ && reader_->contains(key));
}

bool QSettingsProfile::SectionExists(std::string_view section) {
    if (section.empty()) return !pending_.empty() || (reader_ && !reader_->allKeys().isEmpty());
    const QString group = GroupName(section);
    const QString prefix = group + QLatin1Char('/');
    for (const auto& entry : pending_)
        if (entry.first.startsWith(prefix)) return true;
    if (!reader_) return false;
    reader_->beginGroup(group);
    bool exists = !reader_->childKeys().isEmpty() || !reader_->childGroups().isEmpty();
    reader_->endGroup();
    return exists;
}

void QSettingsProfile::Flush() {
    // Inside Update, the write at its end takes this one's place.
    if (writing_) return;
    Write(nullptr);
}

void QSettingsProfile::Update(const std::function<void(Profile&)>& update) {
    if (writing_) {
        update(*this);
        return;
    }
    Write(&update);
}

void QSettingsProfile::Write(const std::function<void(Profile&)>* update) {
    if (!update && pending_.empty()) {
        flushError_.clear();
        return;
    }
    WritingScope scope(writing_);
    flushError_.clear();
    // Whatever stops the write, the caller's changes still go into memory, to be tried
    // again by a later flush.
    auto refuse = [&](std::string problem) {
        if (update) (*update)(*this);
        flushError_ = std::move(problem);
    };

    // Not where another user could choose what the write lands on (own_files).
    if (const own_files::Place place = own_files::CheckFile(Local(path_).toStdString());
        place.error == EPERM)
        return refuse(place.problem);
    const WriteTarget target = ResolveWriteTarget(path_);
    if (!target.problem.empty()) return refuse(target.problem);
    if (std::string problem = WriteProblem(target.path); !problem.empty()) return refuse(problem);
    // The file is replaced through a new file made beside it, and locks are made there too:
    // the folder is made, and checked again once made.
    const QString folder = QFileInfo(target.path).path();
    if (std::string why; !own_files::MakeFolders(Local(folder).toStdString(), 0777, &why)) {
        return refuse(
            errno == EPERM
                ? why
                : Words(QStringLiteral("the folder %1 cannot be made").arg(Shown(folder))));
    }

    // Not QSettings' own lock name (the file's name plus ".lock"): it takes that one
    // while it syncs, and a second lock on it from this process would wait for itself.
    const QString lockName = target.path + QLatin1String(kLockSuffix);
    QLockFile lock(lockName);
    if (!lock.tryLock(kLockWaitMs)) {
        return refuse(
            Words(lock.error() == QLockFile::LockFailedError
                      ? QStringLiteral("another program kept the lock %1").arg(Shown(lockName))
                      : QStringLiteral("the lock %1 cannot be made").arg(Shown(lockName))));
    }

    // Opened anew, so that `update` merges with what the file holds now.
    reader_ = std::make_unique<QSettings>(target.path, QSettings::IniFormat);
    if (update) (*update)(*this);
    if (pending_.empty()) return;

    QSettings out(target.path, QSettings::IniFormat);
    for (const auto& [key, value] : pending_) out.setValue(key, value);
    out.sync();
    if (out.status() != QSettings::NoError) {
        std::string problem = WriteProblem(target.path);
        flushError_ = problem.empty()
                          ? Words(QStringLiteral("%1 could not be written").arg(Shown(target.path)))
                          : problem;
        return;
    }
    pending_.clear();
}
