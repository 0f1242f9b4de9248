#pragma once

#include <utility>

class QKeyEvent;

// The key code and modifier bits (AccelModifier) the accelerator tables use for a key
// event; the code is 0 for keys the tables cannot name. A digit key names its digit
// whatever the layout prints on it, and Shift+Tab arrives as Tab with Shift.
std::pair<int, int> AcceleratorKey(const QKeyEvent& event);
