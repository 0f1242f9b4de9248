/*
 * Edits colours, styles and the editor font on copies of the settings. OnInitDialog fills the
 * copies, the handlers change them under the slot number held by the selected list item, and
 * ShowSample brings the sample and the check boxes into line with them. Only OnApply writes to the
 * settings, and it needs the copies filled first: before that it would hand over empty sets and
 * maps.
 */
#include "options/ui/page_colors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "options/syntax_settings.h"
#include "options/ui/font_choice.h"
#include "options/ui/sorted_list.h"
#include "options/ui/styled_label.h"
#include "platform/qt/qt_color.h"

namespace {

// Falls back to 96 dots per inch when the widget has no screen, so font sizes can still be
// converted between pixels and points.
qreal ScreenDpi(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
}  // namespace

CPageColors::CPageColors(SyntaxSettings& settings, QWidget* parent)
    : COptionsPage(tr("Font and Colors"), parent), settings(settings) {
    auto* listLabel = new QLabel(tr("&Colors"), this);
    colorList = new QListWidget(this);
    // A list takes no name from its label: a screen reader reads this one.
    colorList->setAccessibleName(tr("Colors"));
    listLabel->setBuddy(colorList);
    auto* fg = new QPushButton(tr("&Fg"), this);
    // Bold keeps Alt+B: the background button takes the next letter of its caption.
    auto* bk = new QPushButton(tr("B&k"), this);
    boldCheck = new QCheckBox(tr("&Bold"), this);
    italicCheck = new QCheckBox(tr("&Italic"), this);
    sample = new CStyledLabel("Some Text", this);
    sample->setMinimumSize(140, 50);
    auto* fontButton = new QPushButton(tr("F&ont"), this);
    auto* reset = new QPushButton(tr("R&eset"), this);

    auto* side = new QVBoxLayout;
    side->addWidget(fg);
    side->addWidget(bk);
    side->addWidget(boldCheck);
    side->addWidget(italicCheck);
    side->addSpacing(8);
    side->addWidget(sample);
    side->addStretch();
    side->addWidget(fontButton);
    side->addStretch();
    side->addWidget(reset);
    auto* grid = new QGridLayout(this);
    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(colorList, 1, 0);
    grid->addLayout(side, 1, 1);

    connect(colorList, &QListWidget::currentRowChanged, this, [this] { ShowSample(); });
    connect(fg, &QPushButton::clicked, this, [this] { ChooseColor(workTextColors); });
    connect(bk, &QPushButton::clicked, this, [this] { ChooseColor(workBackColors); });
    // clicked, unlike toggled, is not emitted by setChecked. ShowSample can therefore set both
    // boxes for a newly selected slot without calling ToggleStyle and marking the page as
    // modified.
    connect(boldCheck, &QCheckBox::clicked, this, [this](bool on) { ToggleStyle(workBold, on); });
    connect(italicCheck, &QCheckBox::clicked, this,
            [this](bool on) { ToggleStyle(workItalic, on); });
    connect(fontButton, &QPushButton::clicked, this, [this] { ChooseFont(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

void CPageColors::OnInitDialog() {
    workBold = settings.boldIndices;
    workItalic = settings.italicIndices;
    workTextColors = settings.textColors;
    workBackColors = settings.backColors;
    workFont = settings.editorFont;
    FillColorList();
}

void CPageColors::FillColorList() {
    colorList->clear();
    for (const auto& [index, name] : settings.displayNames)
        InsertSorted(colorList, QString::fromStdString(name), index);
    colorList->setCurrentRow(0);
    // With an empty list no row becomes current and no signal comes; this direct call still gives
    // the sample its font.
    ShowSample();
}

// The slot number comes from the item's data, not from its row: the items are inserted in sorted
// order, so the two need not agree.
int CPageColors::SelectedIndex() const {
    const QListWidgetItem* item = colorList->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CPageColors::ShowSample() {
    // One font serves every slot, so it is set before the test for a selection.
    sample->SetLogFont(workFont);
    const int index = SelectedIndex();
    if (index < 0) return;
    const bool bold = workBold.count(index) != 0;
    const bool italic = workItalic.count(index) != 0;
    sample->SetBold(bold);
    boldCheck->setChecked(bold);
    sample->SetItalic(italic);
    italicCheck->setChecked(italic);
    // operator[] adds a slot the map lacks with the value 0, which is black, and OnApply then
    // hands that entry over with the rest.
    sample->SetForegroundColor(workTextColors[index]);
    sample->SetBackgroundColor(workBackColors[index]);
}

// Serves both colour buttons: the caller passes the working map to change. Cancelling the dialog
// returns before the colour is replaced or a change is reported.
void CPageColors::ChooseColor(std::map<int, COLORREF>& colors) {
    const int index = SelectedIndex();
    if (index < 0) return;
    QColorDialog dialog(ToQColor(colors[index]), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    SetModified(true);
    colors[index] = ToColorRef(dialog.selectedColor());
    ShowSample();
}

void CPageColors::ChooseFont() {
    // The same resolution is used in both directions, so a size survives the round trip: at 96
    // dpi, 16 pixels are shown as 12 points, and 12 points give 16 pixels again.
    const qreal dpi = ScreenDpi(this);
    QFontDialog dialog(FontChoiceFromLogFont(workFont, dpi), this);
    dialog.setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    SetModified(true);
    workFont = LogFontFromFontChoice(dialog.selectedFont(), dpi);
    // The height the editor takes from the settings at the next start, now.
    SyntaxSettings::SanitizeFont(workFont);
    ShowSample();
}

void CPageColors::ToggleStyle(std::set<int>& indices, bool on) {
    const int index = SelectedIndex();
    if (index < 0) return;
    if (on)
        indices.insert(index);
    else
        indices.erase(index);
    ShowSample();
    SetModified(true);
}

void CPageColors::OnReset() {
    SyntaxSettings::ResetColors(workTextColors, workBackColors, workBold, workItalic);
    SyntaxSettings::ResetFont(workFont);
    // Refilling moves the selection back to the first row and redraws the sample from the reset
    // copies.
    FillColorList();
    SetModified(true);
}

// Hands over the whole copies, not just the changed slots. CDlgOptions::Apply tells the views and
// saves once the pages are done.
void CPageColors::OnApply() {
    settings.ApplyColors(workBold, workItalic, workTextColors, workBackColors);
    settings.ApplyFont(workFont);
}
