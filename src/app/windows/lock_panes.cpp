// The status bar's lock panes, read at keys and at activation.
#include "app/windows/lock_panes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

LockPanes::LockPanes(QLabel* caps, QLabel* num, QLabel* scroll, Reader reader_)
    : panes{caps, num, scroll}, reader(std::move(reader_)) {
    if (!reader) {
        lights = std::make_unique<LockIndicators>();
        reader = [this](LockIndicators::Lock lock) { return lights->IsOn(lock); };
    }
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    Read();
}

LockPanes::~LockPanes() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void LockPanes::Read() {
    stale = false;
    const LockIndicators::Lock locks[3] = {LockIndicators::CapsLock, LockIndicators::NumLock,
                                           LockIndicators::ScrollLock};
    for (int i = 0; i < 3; ++i) {
        // Unknown states show greyed, like a lock that is off.
        if (panes[i]) panes[i]->setEnabled(reader(locks[i]).value_or(false));
    }
}

void LockPanes::ReadIfStale() {
    if (stale) Read();
}

bool LockPanes::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_CapsLock:
                case Qt::Key_NumLock:
                case Qt::Key_ScrollLock:
                    // Reading is a round trip to the display: only the lock keys pay it at once.
                    Read();
                    break;
                default:
                    stale = true;
                    break;
            }
            break;
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() ==
                Qt::ApplicationActive)
                Read();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
