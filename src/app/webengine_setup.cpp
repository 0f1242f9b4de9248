#include "app/webengine_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QList>

namespace {
const char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
const QByteArray kNoSandbox = "--no-sandbox";
}  // namespace

QByteArray ChromiumFlagsFor(const QByteArray& current, bool runningAsRoot) {
    if (!runningAsRoot) return current;
    const QByteArray trimmed = current.trimmed();
    if (current.simplified().split(' ').contains(kNoSandbox)) return current;
    return trimmed.isEmpty() ? kNoSandbox : trimmed + ' ' + kNoSandbox;
}

void PrepareWebEngine() {
    // The browser shares its rendering contexts with the widgets; this must be said before
    // the application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const QByteArray current = qgetenv(kFlagsVariable);
    const QByteArray flags = ChromiumFlagsFor(current, ::geteuid() == 0);
    if (flags != current) qputenv(kFlagsVariable, flags);
}
