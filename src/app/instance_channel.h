#pragma once
// One program per user and display: a second start hands its files to the running one
// through a local socket in the user's private runtime folder, and ends.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // The socket for this user (the runtime folder is the user's own, mode 0700) and this
    // display; empty when there is no private runtime folder to put it in.
    static QString SocketPath();
    // A second start: hands `files` (absolute paths; none: a new document) to the program
    // listening at `path`. False when none listens or it did not take them in time.
    static bool HandOver(const QString& path, const QStringList& files, int timeoutMs = 5000);

    // The running program: listens at `path`, taking over a socket a dead run left
    // behind. False when another program listens there already or it cannot listen.
    bool Listen(const QString& path);

Q_SIGNALS:
    // Another start's files, to open (or bring forward) and show.
    void filesArrived(const QStringList& files);

private:
    void OnConnection();

    QLocalServer server;
};
