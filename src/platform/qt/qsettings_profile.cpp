#include "platform/qt/qsettings_profile.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <cstdint>

#include "platform/code_page.h"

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
}  // namespace

QSettingsProfile::QSettingsProfile() : settings_(UserSettingsPath(), QSettings::IniFormat) {}

QSettingsProfile::QSettingsProfile(const QString& filePath)
    : settings_(filePath, QSettings::IniFormat) {}

QSettingsProfile::~QSettingsProfile() { settings_.sync(); }

int QSettingsProfile::GetInt(std::string_view section, std::string_view entry, int def) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return def;
    QVariant value = settings_.value(key);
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
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return false;
    settings_.setValue(key, value);
    return settings_.isWritable();
}

std::string QSettingsProfile::GetString(std::string_view section, std::string_view entry,
                                        std::string_view def) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return std::string(def);
    QVariant value = settings_.value(key);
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
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return false;
    settings_.setValue(key, FromBytes(value));
    return settings_.isWritable();
}

bool QSettingsProfile::GetBinary(std::string_view section, std::string_view entry,
                                 std::vector<std::uint8_t>& out) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return false;
    QVariant value = settings_.value(key);
    if (value.typeId() != QMetaType::QByteArray) return false;
    QByteArray bytes = value.toByteArray();
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool QSettingsProfile::WriteBinary(std::string_view section, std::string_view entry,
                                   const void* data, std::size_t size) {
    QString key = KeyOf(section, entry);
    if (key.isEmpty()) return false;
    settings_.setValue(key,
                       QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    return settings_.isWritable();
}

bool QSettingsProfile::SectionExists(std::string_view section) {
    if (section.empty()) return !settings_.allKeys().isEmpty();
    settings_.beginGroup(GroupName(section));
    bool exists = !settings_.childKeys().isEmpty() || !settings_.childGroups().isEmpty();
    settings_.endGroup();
    return exists;
}

void QSettingsProfile::Flush() { settings_.sync(); }
