// One program per user and display: the socket a second start hands its files through.
#include "app/instance_channel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {
// A reply, so that the second start ends only once the files are taken.
constexpr char kTaken[] = "taken";
}  // namespace

QString InstanceChannel::SocketPath() {
    // Qt makes sure the runtime folder is the user's own and private, or gives none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    // A display name holds characters a file name should not (":0.0", "host:10").
    const QByteArray tag =
        QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return runtime + QStringLiteral("/tagvane-") + QString::fromLatin1(tag) +
           QStringLiteral(".socket");
}

bool InstanceChannel::HandOver(const QString& path, const QStringList& files, int timeoutMs) {
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << files;
    QDataStream frame(&socket);
    frame << message;
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray reply;
    while (reply.size() < qsizetype(sizeof kTaken - 1)) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
        reply += socket.readAll();
    }
    return reply.startsWith(kTaken);
}

bool InstanceChannel::Listen(const QString& path) {
    if (path.isEmpty()) return false;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &InstanceChannel::OnConnection,
            Qt::UniqueConnection);
    // Listening would put a new socket over one another program listens on: ask first.
    // A socket that nobody answers on was left by a run that died: take its place.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(path);
    return server.listen(path);
}

void InstanceChannel::OnConnection() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guarded(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guarded] {
            if (!guarded) return;
            QDataStream in(guarded.data());
            in.startTransaction();
            QByteArray message;
            in >> message;
            if (!in.commitTransaction()) return;  // the rest is still coming
            QDataStream fields(message);
            QStringList files;
            fields >> files;
            if (fields.status() != QDataStream::Ok) {
                guarded->abort();
                return;
            }
            guarded->write(kTaken);
            guarded->flush();
            Q_EMIT filesArrived(files);
        });
    }
}
