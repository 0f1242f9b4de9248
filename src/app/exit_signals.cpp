// The signals that end the program, turned into a call on the user-interface thread.
#include "app/exit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {
// Carries a signal from its handler to the event loop: OnSignal writes the number as one byte into
// a socket pair, and the notifier at the other end reads it and calls onSignal. The process shares
// one pair, -1 while none is open. Separately, a watchdog thread ends the process unless cancelled
// in time.
int pipeEnds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe here; a full pipe means a call is already on its way.
    [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}
}  // namespace

ExitSignals::ExitSignals(std::function<void(int)> handler, QObject* parent)
    : QObject(parent), onSignal(std::move(handler)) {
    if (pipeEnds[0] >= 0) return;  // one catcher per process
    // Non-blocking, so a full pair cannot hold up the handler and the read loop ends once it is
    // empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Signals waiting together make one call, with the last: bytes 1 and 15 give onSignal(15).
        int last = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1) last = byte;
        if (last != 0 && onSignal) onSignal(last);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

ExitSignals::~ExitSignals() {
    // Null when the constructor set nothing up; the handlers and the pair may then be another
    // catcher's.
    if (!notifier) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
    delete notifier;
    notifier = nullptr;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

ExitWatchdog::ExitWatchdog(int seconds) {
    thread = std::thread([this, seconds] {
        std::unique_lock<std::mutex> hold(mutex);
        if (!wake.wait_for(hold, std::chrono::seconds(seconds), [this] { return cancelled; }))
            std::_Exit(0);
    });
}

ExitWatchdog::~ExitWatchdog() {
    {
        // Without the lock, the wake could fall between the thread's check and its sleep and be
        // lost.
        std::lock_guard<std::mutex> hold(mutex);
        cancelled = true;
    }
    wake.notify_all();
    thread.join();
}
