#pragma once

// Finds the preview module, and with it the browser engine, on first need.

#include <QString>

class PreviewModule;

// The preview module: the one linked into this program when there is one (the tests, the
// benchmarks), else libtagvane_preview.so loaded from beside the program or from the
// program's library folder (PreviewModuleLoader::Places). Loaded once; null, with
// `error` set, when it cannot be.
PreviewModule* LoadPreviewModule(QString* error = nullptr);

// How the browser engine is to draw, chosen before the first preview starts it: on the
// processor unless `graphicsCard`; a QT_QUICK_BACKEND the user set stands either way.
void ChoosePreviewDrawing(bool graphicsCard);

namespace PreviewModuleLoader {
// Where the module is looked for, in order.
QStringList Places();
}  // namespace PreviewModuleLoader
