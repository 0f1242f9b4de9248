#pragma once

// File names between Qt and the core: the bytes the file system holds.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

// File names as the core takes them: the bytes the file system holds, in the user's locale
// as Qt names files, so that any name Qt can show opens the same file.
inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

inline QString FromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
