#include "platform/qt/key_mapping.h"

#include <QKeyEvent>

#include "res/accelerators.h"

namespace {

// The digit a shifted digit key gives on the usual layout, so that Ctrl+Shift+digit
// still names its digit.
int DigitOfShiftedSymbol(int key) {
    switch (key) {
        case Qt::Key_ParenRight:
            return '0';
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return '9';
        default:
            return 0;
    }
}

// The digit of a key of the digit row, from its position: Linux's window systems give
// the keyboard's scan code plus 8, so 10 to 18 are 1 to 9 and 19 is 0. 0 for other keys.
int DigitRowKey(quint32 scanCode) {
    if (scanCode < 10 || scanCode > 19) return 0;
    return scanCode == 19 ? '0' : int('1' + scanCode - 10);
}

}  // namespace

std::pair<int, int> AcceleratorKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m = event.modifiers();
    int modifiers = 0;
    if (m & Qt::ShiftModifier) modifiers |= ACC_SHIFT;
    if (m & Qt::ControlModifier) modifiers |= ACC_CTRL;
    if (m & Qt::AltModifier) modifiers |= ACC_ALT;

    const int key = event.key();
    int vk = 0;
    switch (key) {
        case Qt::Key_Backspace:
            vk = VK_BACK;
            break;
        case Qt::Key_Tab:
            vk = VK_TAB;
            break;
        case Qt::Key_Backtab:
            vk = VK_TAB;
            modifiers |= ACC_SHIFT;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            vk = VK_RETURN;
            break;
        case Qt::Key_Escape:
            vk = VK_ESCAPE;
            break;
        case Qt::Key_Space:
            vk = VK_SPACE;
            break;
        case Qt::Key_PageUp:
            vk = VK_PRIOR;
            break;
        case Qt::Key_PageDown:
            vk = VK_NEXT;
            break;
        case Qt::Key_End:
            vk = VK_END;
            break;
        case Qt::Key_Home:
            vk = VK_HOME;
            break;
        case Qt::Key_Left:
            vk = VK_LEFT;
            break;
        case Qt::Key_Up:
            vk = VK_UP;
            break;
        case Qt::Key_Right:
            vk = VK_RIGHT;
            break;
        case Qt::Key_Down:
            vk = VK_DOWN;
            break;
        case Qt::Key_Insert:
            vk = VK_INSERT;
            break;
        case Qt::Key_Delete:
            vk = VK_DELETE;
            break;
        default:
            if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
                vk = VK_F1 + (key - Qt::Key_F1);
            else if (key >= Qt::Key_A && key <= Qt::Key_Z)
                vk = key;  // Qt's letter keys are the upper-case ASCII codes
            else if (key >= Qt::Key_0 && key <= Qt::Key_9)
                // Keypad digits are keys of their own (the numeric pad's codes 0x60..0x69).
                vk = (m & Qt::KeypadModifier) ? 0x60 + (key - Qt::Key_0) : key;
            else if (int digit = DigitRowKey(event.nativeScanCode()))
                // The digit row names its digit whatever the layout prints on it: Shift+8
                // gives "(" on one layout and "*" on another.
                vk = digit;
            else if ((m & Qt::ShiftModifier) && DigitOfShiftedSymbol(key))
                // No key position to go by (a made-up event): the usual layout's symbols.
                vk = DigitOfShiftedSymbol(key);
            break;
    }
    return {vk, modifiers};
}
