#pragma once

#include <QDialog>

#include "platform/search_dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Replace dialog: shows a driver's fields and hands its buttons to it. Every button,
// and every way of closing, first copies the controls into the fields.
class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    ReplaceDialog(ReplaceDialogDriver& driver, QWidget* parent);

    static void Run(ReplaceDialogDriver& driver, QWidget* parent);
    // What the status bar says after Replace All: "1,855,588 replaced", grouped as the
    // user's locale groups numbers (as English in the C locale).
    static QString ReplacedMessage(int count);

    void reject() override;

private:
    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();
    void OnFindTextChanged();
    void TakeFields();
    // "Text Not Found" with the searched text.
    void TellNotFound();

    ReplaceDialogDriver& driver;
    QLineEdit* findEdit;
    QLineEdit* replaceEdit;
    QLabel* unmappedNote;
    QCheckBox* wholeWord;
    QCheckBox* matchCase;
    QRadioButton* selection;
    QRadioButton* wholeFile;
    QPushButton* findNext;
};
