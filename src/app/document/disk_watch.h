#pragma once

// Watching the open documents' files for the changes other programs make.

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <vector>

class CTagvaneDoc;

// Watches the files of the open documents, and their folders, for changes other programs
// make (an editor, a build, `git checkout`), and has each document look at its file once a
// burst of changes has settled: a hundred writes a second make one look, not a hundred. A
// file replaced by a rename drops out of the system's watch and is watched again. When the
// program gets the focus back every document looks too, for folders that send no notices.
class DiskWatch : public QObject {
    Q_OBJECT
public:
    // How long the files stay quiet before the documents look, and the longest a look waits.
    static constexpr int kSettleMs = 200;
    static constexpr int kMostWaitMs = 1000;

    explicit DiskWatch(QObject* parent = nullptr);
    // Watches the document's file from now on, as its path changes, until it goes.
    void Follow(CTagvaneDoc* doc);
    // Every followed document looks at its file now.
    void CheckAll();

private:
    void Rewatch();
    void Changed(const QString& path);
    void Settled();

    QFileSystemWatcher watcher;
    std::vector<QPointer<CTagvaneDoc>> docs;
    QSet<QString> changed;
    QTimer settle;
    QElapsedTimer firstChange;
};
