#include "options/ui/dlg_options.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "options/syntax_settings.h"
#include "options/ui/page_colors.h"
#include "options/ui/page_editing.h"
#include "options/ui/page_tags.h"

CDlgOptions::CDlgOptions(SyntaxSettings& settings, QWidget* parent, int startPage)
    : QDialog(parent), settings(settings) {
    setWindowTitle(tr("Options"));
    tabs = new QTabWidget(this);
    colors = new CPageColors(settings);
    tags = new CPageTags(settings);
    editing = new CPageEditing(settings);
    pages = {colors, tags, editing};
    for (COptionsPage* page : pages) {
        tabs->addTab(page, page->Caption());
        connect(page, &COptionsPage::Changed, this, [this] { ApplyButton()->setEnabled(true); });
    }
    tabs->setCurrentIndex(startPage);

    buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    // No mnemonics here: the pages' own buttons use their letters.
    OkButton()->setText(tr("OK"));
    CancelButton()->setText(tr("Cancel"));
    ApplyButton()->setText(tr("Apply"));
    ApplyButton()->setEnabled(false);
    // Enter is OK wherever the focus is, unless it is on another push button.
    OkButton()->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgOptions::reject);
    connect(ApplyButton(), &QPushButton::clicked, this, [this] { Apply(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

QPushButton* CDlgOptions::OkButton() const { return buttons->button(QDialogButtonBox::Ok); }

QPushButton* CDlgOptions::CancelButton() const { return buttons->button(QDialogButtonBox::Cancel); }

QPushButton* CDlgOptions::ApplyButton() const { return buttons->button(QDialogButtonBox::Apply); }

bool CDlgOptions::Apply() {
    bool applied = false;
    for (COptionsPage* page : pages) {
        // A page never shown holds no working copy: applying it would wipe the settings.
        if (!page->IsInitialized()) continue;
        page->OnApply();
        applied = true;
    }
    ApplyButton()->setEnabled(false);
    if (!applied) return false;
    // Every open view takes up the new settings once, whichever pages changed them.
    settings.TellListeners();
    // Kept at once, so that a crash or a kill later does not lose what the user confirmed.
    settings.SaveNow();
    return true;
}

void CDlgOptions::accept() {
    Apply();
    QDialog::accept();
}
