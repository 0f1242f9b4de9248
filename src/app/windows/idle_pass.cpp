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

bool IdlePass::IsUserAct(const QEvent& event) {
    switch (event.type()) {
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
            return true;
        case QEvent::MouseMove:
            // A selection dragged out moves the caret.
            return static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton;
        default:
            return false;
    }
}

bool IdlePass::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program comes through here: a look at its type is all it costs.
    if (IsUserAct(*event)) Poke();
    return QObject::eventFilter(watched, event);
}
