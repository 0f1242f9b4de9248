// The keyboard's lock lights, read through libX11 loaded at run time.
#include "app/windows/lock_indicators.h"

#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>

#include <QGuiApplication>

#if QT_CONFIG(xcb)

namespace {
// The few Xlib entry points needed, declared here rather than by Xlib's headers, whose
// macros collide with Qt's names.
using Atom = unsigned long;
using InternAtomFn = Atom (*)(Display*, const char*, int);
using GetNamedIndicatorFn = int (*)(Display*, Atom, int*, int*, void*, int*);
// In the order of LockIndicators::Lock, whose values index the atoms made from these names.
constexpr const char* kIndicatorNames[] = {"Caps Lock", "Num Lock", "Scroll Lock"};
}  // namespace

struct LockIndicators::X11 {
    void* library = nullptr;
    Display* display = nullptr;
    GetNamedIndicatorFn getNamedIndicator = nullptr;
    Atom atoms[3] = {};
};

LockIndicators::LockIndicators() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without an X11 display x11 stays null, and IsOn answers that the state is unknown.
    if (!app || !app->display()) return;
    void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return;
    auto internAtom = reinterpret_cast<InternAtomFn>(::dlsym(library, "XInternAtom"));
    auto getNamed = reinterpret_cast<GetNamedIndicatorFn>(::dlsym(library, "XkbGetNamedIndicator"));
    if (!internAtom || !getNamed) {
        ::dlclose(library);
        return;
    }
    // Made only once both functions are found, so a non-null x11 means IsOn can call through it.
    x11 = new X11;
    x11->library = library;
    // Borrowed from Qt, so the destructor closes the library but leaves the display alone.
    x11->display = app->display();
    x11->getNamedIndicator = getNamed;
    // Looked up once here, so that IsOn need not turn names into atoms at each reading.
    for (int i = 0; i < 3; ++i) x11->atoms[i] = internAtom(x11->display, kIndicatorNames[i], 0);
}

LockIndicators::~LockIndicators() {
    if (!x11) return;
    ::dlclose(x11->library);
    delete x11;
}

std::optional<bool> LockIndicators::IsOn(Lock lock) {
    if (!x11 || x11->atoms[lock] == 0) return std::nullopt;
    int index = 0;
    int state = 0;
    // Zero means the keyboard has no light of that name: unknown, not off. The null arguments are
    // results not wanted here.
    if (!x11->getNamedIndicator(x11->display, x11->atoms[lock], &index, &state, nullptr, nullptr))
        return std::nullopt;
    return state != 0;
}

#else

// Without Qt's xcb support x11 stays null and each lock reads as unknown.
struct LockIndicators::X11 {};
LockIndicators::LockIndicators() = default;
LockIndicators::~LockIndicators() = default;
std::optional<bool> LockIndicators::IsOn(Lock) { return std::nullopt; }

#endif
