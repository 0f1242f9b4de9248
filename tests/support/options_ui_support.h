#pragma once

// Shared pieces of the Options tests: answering the modal dialogs the pages open, and
// counting painted pixels of a colour.

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/colorref.h"

namespace optionstest {

// Runs `act` on the next modal dialog once it is up, from inside its own event loop,
// unless `act` is already running. The flag tells whether it ran.
inline std::shared_ptr<bool> WhenModal(std::function<void(QWidget*)> act,
                                       QWidget* ignore = nullptr) {
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran, ignore] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == ignore) return;
        timer->stop();
        timer->deleteLater();
        *ran = true;
        act(modal);
    });
    timer->start();
    // Gives up after a while so that a test that never shows the dialog ends cleanly.
    QTimer::singleShot(30000, timer, [timer] { timer->deleteLater(); });
    return ran;
}

inline bool Near(QRgb p, COLORREF color, int tolerance) {
    return std::abs(qRed(p) - int(GetRValue(color))) <= tolerance &&
           std::abs(qGreen(p) - int(GetGValue(color))) <= tolerance &&
           std::abs(qBlue(p) - int(GetBValue(color))) <= tolerance;
}

inline int CountColor(const QImage& image, COLORREF color, int tolerance = 8) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), color, tolerance)) ++n;
    return n;
}

inline QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace optionstest
