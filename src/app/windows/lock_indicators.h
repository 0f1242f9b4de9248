#pragma once

// The keyboard's lock lights, where the windowing system tells them.

#include <optional>

// The keyboard's Caps Lock, Num Lock and Scroll Lock lights, where the windowing system
// tells them (X11, through libX11 loaded at run time so that the program does not depend
// on it). Elsewhere the states are unknown.
class LockIndicators {
public:
    enum Lock { CapsLock, NumLock, ScrollLock };

    LockIndicators();
    ~LockIndicators();
    LockIndicators(const LockIndicators&) = delete;
    LockIndicators& operator=(const LockIndicators&) = delete;

    // On or off; nothing when the state cannot be read.
    std::optional<bool> IsOn(Lock lock);

private:
    struct X11;
    X11* x11 = nullptr;
};
