/*
 * Lets the user edit a driver's search fields and start a search from them. The constructor copies
 * the fields into the controls, typing only refreshes the button and the encoding note, and the
 * fields are written back when a search starts or the dialog is dismissed. A found match closes
 * the dialog as accepted, while a failed search leaves it open with a message.
 */
#include "editor/ui/find_dialog.h"

#include "editor/ui/search_field.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


FindDialog::FindDialog(FindDialogDriver& driver, QWidget* parent)
    : QDialog(parent), driver(driver) {
    setWindowTitle(tr("Find"));
    auto* label = new QLabel(tr("Fi&nd what:"), this);
    findEdit = new QLineEdit(this);
    KeepSingleLine(findEdit);
    label->setBuddy(findEdit);
    unmappedNote = new QLabel(this);
    unmappedNote->setWordWrap(true);
    unmappedNote->hide();
    wholeWord = new QCheckBox(tr("Match &whole word only"), this);
    matchCase = new QCheckBox(tr("Match &case"), this);
    auto* direction = new QGroupBox(tr("Direction"), this);
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // TakeFields needs to read only `up`.
    up = new QRadioButton(tr("&Up"), direction);
    down = new QRadioButton(tr("&Down"), direction);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up);
    directionLayout->addWidget(down);
    findNext = new QPushButton(tr("&Find Next"), this);
    findNext->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(findEdit, 0, 1, 1, 2);
    grid->addWidget(unmappedNote, 1, 0, 1, 3);
    auto* checks = new QVBoxLayout;
    checks->addWidget(wholeWord);
    checks->addWidget(matchCase);
    grid->addLayout(checks, 2, 0, 1, 2);
    grid->addWidget(direction, 2, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const FindFields& fields = driver.Fields();
    // KeepSingleLine is already connected, so stored text with line breaks is cleaned as it is
    // set.
    findEdit->setText(FromUtf16(driver.DecodeText(fields.findText)));
    wholeWord->setChecked(fields.wholeWord);
    matchCase->setChecked(fields.matchCase);
    (fields.upward ? up : down)->setChecked(true);
    // The dialog's own slots are connected further down, so filling the field does not run
    // OnTextEdited and the button's state is set by hand.
    findNext->setEnabled(!findEdit->text().isEmpty());
    findEdit->setFocus();
    findEdit->selectAll();

    connect(findEdit, &QLineEdit::textChanged, this, &FindDialog::OnTextEdited);
    connect(findNext, &QPushButton::clicked, this, &FindDialog::OnFindNext);
    connect(cancel, &QPushButton::clicked, this, &FindDialog::reject);
}

bool FindDialog::Run(FindDialogDriver& driver, QWidget* parent) {
    FindDialog dialog(driver, parent);
    // Only OnFindNext accepts, and only after a match; Cancel, Escape and the close button give
    // false.
    return dialog.exec() == QDialog::Accepted;
}

void FindDialog::TakeFields() {
    FindFields& fields = driver.Fields();
    driver.EncodeText(ToUtf16(findEdit->text()), fields.findText);
    fields.wholeWord = wholeWord->isChecked();
    fields.matchCase = matchCase->isChecked();
    fields.upward = up->isChecked();
}

void FindDialog::OnTextEdited() {
    findNext->setEnabled(!findEdit->text().isEmpty());
    // The bytes are thrown away; only the result, whether the text can be encoded, is wanted. The
    // driver's fields stay as they were until TakeFields.
    std::string bytes;
    ShowUnmappedNote(unmappedNote, driver.EncodeText(ToUtf16(findEdit->text()), bytes));
}

void FindDialog::OnFindNext() {
    if (findEdit->text().isEmpty()) return;
    TakeFields();
    if (driver.FindNext() == FindDialogDriver::Result::Found) {
        accept();
        return;
    }
    // The text is decoded from the stored bytes, so the message shows what was really searched
    // for.
    const QString text = FromUtf16(driver.DecodeText(driver.Fields().findText));
    QMessageBox::information(this, windowTitle(), TextNotFoundMessage(text));
}

// Qt sends Escape and the window's close button through here as well as Cancel. The accepting path
// does not pass here, but OnFindNext has already taken the fields by then.
void FindDialog::reject() {
    TakeFields();
    QDialog::reject();
}
