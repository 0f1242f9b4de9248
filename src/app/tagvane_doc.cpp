#include "app/tagvane_doc.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "editor/text_file.h"

CTagvaneDoc::CTagvaneDoc() { buffer.InitEmpty(LE_DOS); }

CTagvaneDoc::~CTagvaneDoc() { buffer.ClearAll(); }

bool CTagvaneDoc::OnNewDocument(const QString& newTitle) {
    title = newTitle;
    pathName.clear();
    buffer.SetSavePoint();
    return true;
}

bool CTagvaneDoc::OnOpenDocument(const QString& path, QWidget* messageParent) {
    std::string error;
    if (!LoadDocumentFile(buffer, nullptr, QFile::encodeName(path).toStdString(), error)) {
        QMessageBox::critical(messageParent, QStringLiteral("Tagvane"),
                              QStringLiteral("Cannot open the file %1:\n%2.")
                                  .arg(QDir::toNativeSeparators(path),
                                       QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    SetPathName(path);
    return true;
}

bool CTagvaneDoc::OnSaveDocument(const QString& path, QWidget* messageParent) {
    std::string error;
    if (!SaveDocumentFile(buffer, QFile::encodeName(path).toStdString(), error)) {
        QMessageBox::critical(messageParent, QStringLiteral("Tagvane"),
                              QStringLiteral("Cannot save the file %1:\n%2.")
                                  .arg(QDir::toNativeSeparators(path),
                                       QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    return true;
}

void CTagvaneDoc::SetPathName(const QString& path) {
    QFileInfo info(path);
    pathName = info.absoluteFilePath();
    title = info.fileName();
}
