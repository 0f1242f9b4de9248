// Watching the open documents' files, and having each look once a burst of changes settles.
#include "app/document/disk_watch.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>

#include "app/document/tagvane_doc.h"

// Both kinds of notice go to Changed, which only collects paths and restarts the single-shot
// timer; Settled then makes the documents look. Getting the focus back skips that wait and goes
// straight to CheckAll.
DiskWatch::DiskWatch(QObject* parent) : QObject(parent) {
    settle.setSingleShot(true);
    connect(&settle, &QTimer::timeout, this, &DiskWatch::Settled);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &DiskWatch::Changed);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::Changed);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) CheckAll();
    });
}

void DiskWatch::Follow(CTagvaneDoc* doc) {
    docs.emplace_back(doc);
    connect(doc, &CTagvaneDoc::pathChanged, this, &DiskWatch::Rewatch);
    connect(doc, &QObject::destroyed, this, [this] {
        // Called as the document goes: its pointer is null by the next turn.
        QTimer::singleShot(0, this, &DiskWatch::Rewatch);
    });
    Rewatch();
}

// Compares the paths the documents need with those the watcher holds and applies only the
// differences, so it can be called at any time and does nothing when they agree.
void DiskWatch::Rewatch() {
    std::erase_if(docs, [](const QPointer<CTagvaneDoc>& doc) { return doc.isNull(); });
    QSet<QString> files;
    QSet<QString> folders;
    for (const auto& doc : docs) {
        if (doc->PathName().isEmpty()) continue;
        const QFileInfo info(doc->PathName());
        folders.insert(info.absolutePath());
        // A missing file is left out, but its folder is still watched, so making the file again
        // brings a folder notice and Settled adds it back.
        if (info.exists()) files.insert(info.absoluteFilePath());
    }
    const QStringList fileList = watcher.files();
    const QStringList folderList = watcher.directories();
    const QSet<QString> watchedFiles(fileList.begin(), fileList.end());
    const QSet<QString> watchedFolders(folderList.begin(), folderList.end());
    QStringList drop = (watchedFiles - files).values() + (watchedFolders - folders).values();
    if (!drop.isEmpty()) watcher.removePaths(drop);
    QStringList add = (files - watchedFiles).values() + (folders - watchedFolders).values();
    if (!add.isEmpty()) watcher.addPaths(add);
}

void DiskWatch::Changed(const QString& path) {
    // An empty set marks the start of a burst; later notices leave this clock alone. With one
    // every 100 ms the timer keeps restarting, until the notice at 1000 ms starts it with 0.
    if (changed.isEmpty()) firstChange.start();
    changed.insert(path);
    // Quiet for a moment, or waiting long enough: then the documents look.
    if (firstChange.elapsed() >= kMostWaitMs)
        settle.start(0);
    else
        settle.start(kSettleMs);
}

void DiskWatch::Settled() {
    // Emptied before the looks, so a notice that arrives during one begins a new burst.
    const QSet<QString> paths = std::exchange(changed, {});
    // A file replaced by a rename, or made again, is watched anew.
    Rewatch();
    // Loops over a copy, since a Follow or Rewatch during a look would change docs; the copied
    // pointers still turn null when a document goes.
    for (const QPointer<CTagvaneDoc>& doc : std::vector<QPointer<CTagvaneDoc>>(docs)) {
        if (!doc || doc->PathName().isEmpty()) continue;
        const QFileInfo info(doc->PathName());
        // A folder notice makes each followed document directly in that folder look.
        if (paths.contains(info.absoluteFilePath()) || paths.contains(info.absolutePath()))
            doc->CheckFileOnDisk();
    }
}

void DiskWatch::CheckAll() {
    for (const QPointer<CTagvaneDoc>& doc : std::vector<QPointer<CTagvaneDoc>>(docs))
        if (doc) doc->CheckFileOnDisk();
}
