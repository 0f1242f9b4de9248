// Qt key events as the accelerator tables name them.
#include "platform/qt/key_mapping.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <utility>

#include "res/accelerators.h"

namespace {

// Each row becomes one key event, and AcceleratorKey must return both halves of the pair: the key
// code and the ACC_ flags.
TEST(KeyMappingTest, KeyEventsGetTheTablesKeyCodesAndModifiers) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        int vk;
        int accModifiers;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Backtab gives VK_TAB with ACC_SHIFT even when Shift isn't held. A pad digit has its own
    // code, 0x64 for 4, and KeypadModifier adds no flag. Scan code 17 gives '8' whether the layout
    // puts ParenLeft or Underscore there. With scan code 0, ParenRight gives '0' only while Shift
    // is held, otherwise the pair is 0, 0.
    const Case cases[] = {
        {"letter", Qt::Key_V, Qt::ControlModifier, 0, 'V', ACC_CTRL},
        {"Shift+Tab comes as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 0, VK_TAB, ACC_SHIFT},
        {"Backtab without Shift held", Qt::Key_Backtab, Qt::NoModifier, 0, VK_TAB, ACC_SHIFT},
        {"Enter of the pad", Qt::Key_Enter, Qt::KeypadModifier, 0, VK_RETURN, 0},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, 0, VK_BACK, ACC_ALT},
        {"F3", Qt::Key_F3, Qt::NoModifier, 0, VK_F3, 0},
        {"Ctrl+Shift+End", Qt::Key_End, ctrlShift, 0, VK_END, ACC_CTRL | ACC_SHIFT},
        {"digit", Qt::Key_4, Qt::AltModifier, 0, '4', ACC_ALT},
        {"digit of the pad", Qt::Key_4, Qt::KeypadModifier, 0, 0x64, 0},
        {"digit row under a layout's symbol", Qt::Key_ParenLeft, ctrlShift, 17, '8',
         ACC_CTRL | ACC_SHIFT},
        {"digit row, unshifted symbol", Qt::Key_Underscore, Qt::AltModifier, 17, '8', ACC_ALT},
        {"made-up Shift+0, no key place", Qt::Key_ParenRight, ctrlShift, 0, '0',
         ACC_CTRL | ACC_SHIFT},
        {"a symbol unshifted and off the digit row", Qt::Key_ParenRight, Qt::NoModifier, 0, 0, 0},
        {"a key the tables cannot name", Qt::Key_Menu, Qt::NoModifier, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The last two zeros are the native key and native modifiers, so a row varies only the Qt
        // key, modifiers and scan code.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0);
        EXPECT_EQ(AcceleratorKey(event), std::make_pair(c.vk, c.accModifiers)) << c.name;
    }
}

}  // namespace
