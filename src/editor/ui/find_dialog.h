#pragma once

#include <QDialog>

#include "platform/search_dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Find dialog: shows a driver's fields and hands "Find Next" to it. Both ways of
// closing it leave the controls' values in the fields.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(FindDialogDriver& driver, QWidget* parent);

    // Runs the dialog modally; true when it closed on a found match.
    static bool Run(FindDialogDriver& driver, QWidget* parent);

    void reject() override;

private:
    void OnFindNext();
    void OnTextEdited();
    // The controls into the driver's fields; the text as the document's bytes.
    void TakeFields();

    FindDialogDriver& driver;
    QLineEdit* findEdit;
    QLabel* unmappedNote;
    QCheckBox* wholeWord;
    QCheckBox* matchCase;
    QRadioButton* up;
    QRadioButton* down;
    QPushButton* findNext;
};
