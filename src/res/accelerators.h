#pragma once

#include <span>

// Key codes as the accelerator tables name them (the values of the classic virtual
// keys, so letters and digits are their upper-case ASCII codes).
enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
};

enum AccelModifier : int { ACC_SHIFT = 1, ACC_CTRL = 2, ACC_ALT = 4 };

struct Accelerator {
    int key;        // VirtualKey or an upper-case letter / digit
    int modifiers;  // AccelModifier bits; must match exactly
    int command;
};

// Table 22901: the keys of the text views, applied before the window's own table.
std::span<const Accelerator> TextViewAccelerators();
// Table 128: the keys of the main window and the document windows.
std::span<const Accelerator> MainAccelerators();

// The command for a key in a table, or 0.
int TranslateAccelerator(std::span<const Accelerator> table, int key, int modifiers);
