/*
 * Builds a QMessageBox from the bits of `type`, runs it and turns the button pressed back into a
 * result code. The call blocks until the box is closed.
 */
#include "platform/qt/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/window_host.h"

int ShowMessageBox(QWidget* parent, std::string_view text, std::string_view caption, int type) {
    QMessageBox box(parent);
    box.setWindowTitle(caption.empty()
                           ? QApplication::applicationDisplayName()
                           : QString::fromUtf8(caption.data(), qsizetype(caption.size())));
    // Messages quote the user's text, which is HTML: show it as it is.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    // Icon and buttons sit in separate four-bit groups of `type`, so each is masked out alone:
    // MB_YESNO | MB_ICONEXCLAMATION matches the warning icon here and the Yes and No buttons
    // below. Any other icon value leaves the box without one.
    switch (type & 0xF0) {
        case 0x10:
            box.setIcon(QMessageBox::Critical);
            break;
        case 0x20:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            // Cancel has no case of its own and ends here: the boxes that show it have button bits
            // other than MB_OK, so it gives IDCANCEL.
            return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
}
