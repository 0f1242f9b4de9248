#pragma once

#include <QByteArray>

// What the embedded browser needs before the QApplication exists. Call first thing in main.
void PrepareWebEngine();

// The browser's command-line flags given the ones already set: the browser engine refuses
// to start its sandbox as root, so only then is the sandbox switched off.
QByteArray ChromiumFlagsFor(const QByteArray& current, bool runningAsRoot);
