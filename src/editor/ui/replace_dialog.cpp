/*
 * Builds the modal Replace dialog over a driver that owns the fields and does the searching. The
 * constructor copies the driver's fields into the controls, and TakeFields copies them back before
 * an action runs or the dialog closes. The action handlers share one path: take the fields, stop
 * if the find text is empty, call the driver, then report through TellNotFound. Text crosses
 * between the controls' UTF-16 and the document's bytes through the driver's DecodeText and
 * EncodeText.
 */
#include "editor/ui/replace_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editor/ui/search_field.h"

ReplaceDialog::ReplaceDialog(ReplaceDialogDriver& driver, QWidget* parent)
    : QDialog(parent), driver(driver) {
    setWindowTitle(tr("Replace"));
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    findEdit = new QLineEdit(this);
    KeepSingleLine(findEdit);
    // The buddy link makes the label's mnemonic, Alt+N here, move the focus to the edit.
    findLabel->setBuddy(findEdit);
    auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
    replaceEdit = new QLineEdit(this);
    KeepSingleLine(replaceEdit);
    replaceLabel->setBuddy(replaceEdit);
    unmappedNote = new QLabel(this);
    unmappedNote->setWordWrap(true);
    unmappedNote->hide();
    wholeWord = new QCheckBox(tr("Match &whole word only"), this);
    matchCase = new QCheckBox(tr("Match &case"), this);
    auto* scope = new QGroupBox(tr("Replace in"), this);
    // Both radio buttons have the group box as parent, which is what makes them exclude each
    // other.
    selection = new QRadioButton(tr("&Selection"), scope);
    wholeFile = new QRadioButton(tr("Wh&ole file"), scope);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(selection);
    scopeLayout->addWidget(wholeFile);
    findNext = new QPushButton(tr("&Find Next"), this);
    findNext->setDefault(true);
    auto* replace = new QPushButton(tr("&Replace"), this);
    auto* replaceAll = new QPushButton(tr("Replace &All"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    // Dialog buttons are auto-default unless told otherwise, and a focused one would take over
    // Enter. With this off, Enter in the dialog stays with Find Next.
    for (QPushButton* button : {replace, replaceAll, cancel}) button->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findEdit, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceEdit, 1, 1);
    grid->addWidget(unmappedNote, 2, 0, 1, 2);
    auto* checks = new QVBoxLayout;
    checks->addWidget(wholeWord);
    checks->addWidget(matchCase);
    checks->addStretch();
    auto* lower = new QHBoxLayout;
    lower->addLayout(checks);
    lower->addWidget(scope);
    grid->addLayout(lower, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {findNext, replace, replaceAll, cancel}) buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const ReplaceFields& fields = driver.Fields();
    findEdit->setText(FromUtf16(driver.DecodeText(fields.findText)));
    replaceEdit->setText(FromUtf16(driver.DecodeText(fields.replaceText)));
    wholeWord->setChecked(fields.wholeWord);
    matchCase->setChecked(fields.matchCase);
    // A stored Selection scope counts only while a selection is allowed; otherwise Whole file is
    // checked. TakeFields later reads the radio buttons, so that fallback is then what the fields
    // hold.
    selection->setEnabled(fields.selectionAllowed);
    (fields.scope == ReplaceFields::Selection && fields.selectionAllowed ? selection : wholeFile)
        ->setChecked(true);
    // The slots are connected further down, so filling the controls has not called this yet; the
    // button state and the note need this first call.
    OnFindTextChanged();
    findEdit->setFocus();
    findEdit->selectAll();

    connect(findEdit, &QLineEdit::textChanged, this, &ReplaceDialog::OnFindTextChanged);
    // The replacement text shares the slot because the unmapped note covers both edits.
    connect(replaceEdit, &QLineEdit::textChanged, this, &ReplaceDialog::OnFindTextChanged);
    connect(findNext, &QPushButton::clicked, this, &ReplaceDialog::OnFindNext);
    connect(replace, &QPushButton::clicked, this, &ReplaceDialog::OnReplace);
    connect(replaceAll, &QPushButton::clicked, this, &ReplaceDialog::OnReplaceAll);
    connect(cancel, &QPushButton::clicked, this, &ReplaceDialog::reject);
}

void ReplaceDialog::Run(ReplaceDialogDriver& driver, QWidget* parent) {
    ReplaceDialog dialog(driver, parent);
    dialog.exec();
}

// The encoding results are not checked here, since OnFindTextChanged shows the note as the user
// types. The callers' emptiness tests look at the encoded bytes stored here, not at the edit.
void ReplaceDialog::TakeFields() {
    ReplaceFields& fields = driver.Fields();
    driver.EncodeText(ToUtf16(findEdit->text()), fields.findText);
    driver.EncodeText(ToUtf16(replaceEdit->text()), fields.replaceText);
    fields.wholeWord = wholeWord->isChecked();
    fields.matchCase = matchCase->isChecked();
    fields.scope = selection->isChecked() ? ReplaceFields::Selection : ReplaceFields::WholeFile;
}

void ReplaceDialog::OnFindTextChanged() {
    findNext->setEnabled(!findEdit->text().isEmpty());
    // A scratch target: only the success of the encoding matters here, and the driver's fields
    // stay as they were until TakeFields.
    std::string bytes;
    ShowUnmappedNote(unmappedNote, driver.EncodeText(ToUtf16(findEdit->text()), bytes) &&
                                       driver.EncodeText(ToUtf16(replaceEdit->text()), bytes));
}

// Reads the text back from the fields, not from the edit, so TakeFields must have run first.
void ReplaceDialog::TellNotFound() {
    const QString text = FromUtf16(driver.DecodeText(driver.Fields().findText));
    QMessageBox::information(this, windowTitle(), TextNotFoundMessage(text));
}

void ReplaceDialog::OnFindNext() {
    TakeFields();
    if (driver.Fields().findText.empty()) return;
    if (driver.FindNext() == ReplaceDialogDriver::Result::NotFound) TellNotFound();
}

void ReplaceDialog::OnReplace() {
    TakeFields();
    // Only Find Next is disabled while the find text is empty. Replace and Replace All can still
    // be clicked, so their handlers need this test.
    if (driver.Fields().findText.empty()) return;
    if (driver.Replace() == ReplaceDialogDriver::Result::NotFound) TellNotFound();
}

QString ReplaceDialog::ReplacedMessage(int count) {
    QLocale locale;
    // The C locale leaves group separators out by default, so it is swapped for US English, and
    // the omit flag is then cleared for whichever locale is used.
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return tr("%1 replaced").arg(locale.toString(count));
}

// A count of zero takes the same route as any other: "0 replaced" in the status bar, then the
// message box. The status bar is written first because the box blocks until it is dismissed.
void ReplaceDialog::OnReplaceAll() {
    TakeFields();
    if (driver.Fields().findText.empty()) return;
    const int count = driver.ReplaceAll();
    // The message below says only where the walk ended; the count goes to the status bar
    // of the window the document is in, when it has one.
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget() ? parentWidget()->window() : nullptr))
        main->statusBar()->showMessage(ReplacedMessage(count));
    // The walk ends where nothing more is found, as a search does.
    TellNotFound();
}

// Cancel, Escape and the window's close button all end here, so cancelling keeps what was typed.
// The fields must be taken before exec returns, as Run then destroys the dialog and its controls.
void ReplaceDialog::reject() {
    TakeFields();
    QDialog::reject();
}
