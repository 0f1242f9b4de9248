/*
 * Shows the editing settings in check boxes and a spin box, with the controls themselves as the
 * working copy. OnInitDialog loads them with their signals blocked, later changes mark the page as
 * modified, and OnApply reads them back into the settings. OnApply must come after OnInitDialog,
 * or it would store the controls' initial values.
 */
#include "options/ui/page_editing.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "options/syntax_settings.h"

CPageEditing::CPageEditing(SyntaxSettings& settings, QWidget* parent)
    : COptionsPage(tr("E&diting"), parent), settings(settings) {
    keepIndentation = new QCheckBox(tr("&Keep the indentation on Enter"), this);
    closeElements = new QCheckBox(tr("C&lose the open element when </ is typed"), this);
    tabInsertsSpaces = new QCheckBox(tr("Insert &spaces for Tab"), this);
    matchTags = new QCheckBox(tr("Show the &matching tag"), this);
    styleAndScript = new QCheckBox(tr("Colour style and scrip&t contents"), this);
    previewOnGraphicsCard =
        new QCheckBox(tr("Draw the preview with the &graphics card (WebGL; from the next start)"),
                      this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(matchTags);
    layout->addWidget(keepIndentation);
    layout->addWidget(closeElements);
    layout->addWidget(tabInsertsSpaces);
    layout->addWidget(styleAndScript);
    tabWidth = new QSpinBox(this);
    tabWidth->setRange(SyntaxSettings::kMinTabWidth, SyntaxSettings::kMaxTabWidth);
    auto* tabLabel = new QLabel(tr("Tab &width:"), this);
    tabLabel->setBuddy(tabWidth);
    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(tabLabel);
    tabRow->addWidget(tabWidth);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);
    layout->addWidget(previewOnGraphicsCard);
    // Connected after setRange, which can itself change the value and would then report a change
    // while the page is still being built.
    connect(tabWidth, &QSpinBox::valueChanged, this, [this] { SetModified(true); });
    layout->addStretch(1);
    // Switching a box on and off again still counts as a change, since nothing here compares it
    // with the stored value.
    for (QCheckBox* box :
         {keepIndentation, closeElements, tabInsertsSpaces, matchTags, styleAndScript,
          previewOnGraphicsCard})
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(true); });
}

void CPageEditing::OnInitDialog() {
    // toggled fires for setChecked as well, so without these blockers loading the settings would
    // enable Apply before the user has touched anything.
    const QSignalBlocker a(keepIndentation), b(closeElements), c(tabInsertsSpaces), d(matchTags),
        e(styleAndScript), g(previewOnGraphicsCard);
    matchTags->setChecked(settings.editing.matchTags);
    styleAndScript->setChecked(settings.editing.styleAndScript);
    previewOnGraphicsCard->setChecked(settings.editing.previewOnGraphicsCard);
    keepIndentation->setChecked(settings.editing.keepIndentation);
    closeElements->setChecked(settings.editing.closeElements);
    tabInsertsSpaces->setChecked(settings.editing.tabInsertsSpaces);
    const QSignalBlocker f(tabWidth);
    // setValue clamps to the range from the constructor: a stored width outside it is shown, and
    // later applied, as the nearest limit.
    tabWidth->setValue(settings.editing.tabWidth);
}

void CPageEditing::OnApply() {
    // Starts from the current settings, so a field not assigned below would keep its value.
    SyntaxSettings::Editing editing = settings.editing;
    editing.keepIndentation = keepIndentation->isChecked();
    editing.closeElements = closeElements->isChecked();
    editing.tabInsertsSpaces = tabInsertsSpaces->isChecked();
    editing.matchTags = matchTags->isChecked();
    editing.styleAndScript = styleAndScript->isChecked();
    editing.previewOnGraphicsCard = previewOnGraphicsCard->isChecked();
    editing.tabWidth = tabWidth->value();
    settings.ApplyEditing(editing);
}
