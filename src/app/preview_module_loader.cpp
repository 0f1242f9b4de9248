// Finds the preview module, and with it the browser engine, on first need.
#include "app/preview_module_loader.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "app/preview_face.h"

namespace {
const char kModuleFile[] = "libtagvane_preview.so";

QtMessageHandler previousHandler = nullptr;

// The engine's start-up code, run as its library is loaded, warns that it has come after
// the application object; the module makes up for that itself (StartWebEngine).
void QuietLoad(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

PreviewModule* Load(QString& error) {
    using Factory = PreviewModule* (*)();
    // Linked in already: nothing to load.
    if (auto factory =
            reinterpret_cast<Factory>(::dlsym(RTLD_DEFAULT, TAGVANE_PREVIEW_MODULE_SYMBOL)))
        return factory();
    QStringList failures;
    for (const QString& path : PreviewModuleLoader::Places()) {
        if (!QFileInfo::exists(path)) continue;
        previousHandler = qInstallMessageHandler(QuietLoad);
        // Every symbol bound now, so that a module that does not fit this program fails
        // here and not at its first call. Kept loaded for good: the engine cannot be unloaded.
        void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        qInstallMessageHandler(previousHandler);
        if (!handle) {
            failures << QString::fromLocal8Bit(::dlerror());
            continue;
        }
        if (auto factory =
                reinterpret_cast<Factory>(::dlsym(handle, TAGVANE_PREVIEW_MODULE_SYMBOL)))
            return factory();
        failures << QStringLiteral("%1 has no %2")
                        .arg(path, QLatin1String(TAGVANE_PREVIEW_MODULE_SYMBOL));
    }
    error = failures.isEmpty() ? QStringLiteral("%1 was not found.").arg(QLatin1String(kModuleFile))
                               : failures.join(QLatin1Char('\n'));
    return nullptr;
}
}  // namespace

QStringList PreviewModuleLoader::Places() {
    const QString dir = QCoreApplication::applicationDirPath();
    // Beside the program, as it is built; then where it is installed, the library folder
    // as seen from the program's folder, so that the installed program finds its own
    // module whatever its prefix.
    return {dir + QLatin1Char('/') + QLatin1String(kModuleFile),
            QDir::cleanPath(dir + QLatin1Char('/') + QLatin1String(TAGVANE_MODULE_DIR) +
                            QLatin1Char('/') + QLatin1String(kModuleFile))};
}

PreviewModule* LoadPreviewModule(QString* error) {
    static QString failure;
    static PreviewModule* module = Load(failure);
    if (error) *error = failure;
    return module;
}

void ChoosePreviewDrawing(bool graphicsCard) {
    if (graphicsCard && !UserNamedPreviewDrawing()) qputenv("QT_QUICK_BACKEND", "rhi");
}
