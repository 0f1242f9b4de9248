#pragma once

#include <QColor>

#include "platform/colorref.h"

// The program's colours (COLORREF) as Qt's and back.
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
