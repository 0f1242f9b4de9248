// The bars' pass after the user's acts.
#include "app/windows/idle_pass.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

IdlePass::IdlePass(std::function<void()> pass_) : pass(std::move(pass_)) {
    timer.setSingleShot(true);
    timer.setInterval(kDelayMs);
    connect(&timer, &QTimer::timeout, this, [this] { pass(); });
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

IdlePass::~IdlePass() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void IdlePass::Poke() {
    // Not restarted: held keys still see the bars follow them, once a moment.
    if (!timer.isActive()) timer.start();
}

bool IdlePass::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program comes through here: a look at its type is all it costs.
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::InputMethod:
        case QEvent::ApplicationStateChange:
        case QEvent::WindowActivate:
            Poke();
            break;
        case QEvent::MouseMove:
            // A selection dragged out moves the caret.
            if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) Poke();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
