/*
 * Runs InstanceChannel over real Unix sockets in temporary folders: one object listens, HandOver
 * plays the second start, and the files come out through the filesArrived signal. The listener
 * lives on the test's thread while HandOver runs on another, so the test keeps its event loop
 * turning until the sender is done. The second test changes the process environment to steer
 * SocketPath and puts it back at the end.
 */
#include "app/instance_channel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

namespace {

// A second start hands its files over and ends only once they are taken; with nobody
// listening it is told so, and a socket a dead run left behind is taken over.
TEST(InstanceChannelTest, ASecondStartHandsItsFilesToTheOneListening) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("tagvane.socket");
    EXPECT_FALSE(InstanceChannel::HandOver(path, {"/a.html"}, 300)) << "nobody listens";

    // What a killed run leaves: a socket file with nobody behind it.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // Strictly less, so that the zero-filled address keeps a terminating zero after the copied
        // name.
        ASSERT_LT(std::size_t(name.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        // bind creates the socket file and close does not remove it, so the path outlives the
        // descriptor.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo::exists(path));
    }

    InstanceChannel channel;
    ASSERT_TRUE(channel.Listen(path));
    QList<QStringList> arrived;
    QObject::connect(&channel, &InstanceChannel::filesArrived,
                     [&](const QStringList& files) { arrived << files; });
    InstanceChannel other;
    EXPECT_FALSE(other.Listen(path)) << "one program listens";

    // A newline within a name would turn one file into two if the names were parted by lines.
    const QStringList sent = {"/site/index.html", "/site/new\nline.html", "/x/-dash.html"};
    for (const QStringList& files : {sent, QStringList{}}) {
        auto handed = std::async(std::launch::async,
                                 [&] { return InstanceChannel::HandOver(path, files, 5000); });
        // qWaitFor handles events between the polls; calling get() straight away would block the
        // thread that the listener needs to take the files.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return handed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            10000));
        EXPECT_TRUE(handed.get());
    }
    ASSERT_EQ(arrived.size(), 2);
    EXPECT_EQ(arrived[0], sent);
    EXPECT_TRUE(arrived[1].isEmpty()) << "a start without files: a new document";
}

// The socket is in the user's private runtime folder, named for the display.
TEST(InstanceChannelTest, TheSocketIsTheUsersOwnAndNamedForTheDisplay) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // With this unset, DISPLAY is the one variable that differs between the two paths.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":5");
    const QString five = InstanceChannel::SocketPath();
    qputenv("DISPLAY", ":6");
    const QString six = InstanceChannel::SocketPath();
    EXPECT_TRUE(five.startsWith(runtime.path() + "/tagvane-")) << five.toStdString();
    EXPECT_NE(five, six);
    InstanceChannel channel;
    ASSERT_TRUE(channel.Listen(five));
    // The mask keeps the group and other read and write bits: mode 0600 leaves nothing, 0660 would
    // fail.
    EXPECT_EQ(QFile::permissions(five) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup |
                                          QFile::WriteGroup),
              QFile::Permissions());
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("DISPLAY", savedDisplay);
    // A null value means the variable was not set before, so it stays unset.
    if (!savedWayland.isNull()) qputenv("WAYLAND_DISPLAY", savedWayland);
}

}  // namespace
