#include "options/ui/page_tags.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "options/syntax_settings.h"
#include "options/tag_list.h"
#include "options/ui/sorted_list.h"
#include "platform/code_page.h"

namespace {
// What the stored list and the parser take as white space around a name.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

QString FromBytes(const std::string& bytes) {
    return QString::fromStdU16String(BytesToUtf16(bytes));
}
}  // namespace

CPageTags::CPageTags(SyntaxSettings& settings, QWidget* parent)
    : COptionsPage(tr("&Tags"), parent), settings(settings) {
    // Alt+T: the page's tab from another page, the list once the page is shown (the label
    // of a hidden page takes no key).
    auto* listLabel = new QLabel(tr("&Tags"), this);
    tagList = new QListWidget(this);
    listLabel->setBuddy(tagList);
    newTagEdit = new QLineEdit(this);
    // Neither has a label of its own that a screen reader would take the name from.
    tagList->setAccessibleName(tr("Tags"));
    newTagEdit->setAccessibleName(tr("New tag name"));
    auto* add = new QPushButton(tr("<< &Add"), this);
    auto* remove = new QPushButton(tr("&Remove >>"), this);
    auto* reset = new QPushButton(tr("R&eset List"), this);

    auto* side = new QVBoxLayout;
    side->addStretch(1);
    side->addWidget(newTagEdit);
    side->addWidget(add);
    side->addWidget(remove);
    side->addStretch(3);
    side->addWidget(reset);
    auto* grid = new QGridLayout(this);
    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(tagList, 1, 0);
    grid->addLayout(side, 1, 1);

    newTagEdit->installEventFilter(this);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnResetList(); });
}

bool CPageTags::eventFilter(QObject* watched, QEvent* event) {
    if (watched == newTagEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With nothing typed, Enter is still the sheet's OK.
        if (enter && !newTagEdit->text().trimmed().isEmpty()) {
            OnAdd();
            return true;
        }
    }
    return COptionsPage::eventFilter(watched, event);
}

void CPageTags::OnInitDialog() {
    workTags = settings.tagNames;
    FillTagList();
}

void CPageTags::FillTagList() {
    tagList->clear();
    for (const std::string& name : workTags) InsertSorted(tagList, FromBytes(name));
    tagList->setCurrentRow(0);
}

QString CPageTags::Refusal(const std::string& name) {
    if (name.empty()) return tr("Please, enter the tag");
    // The stored list is joined with commas, and the source view finds a tag name as one
    // word: a name with either could never be kept or matched.
    if (name.find(',') != std::string::npos || std::any_of(name.begin(), name.end(), IsBlank))
        return tr("A tag name cannot contain a comma or a blank.");
    return {};
}

void CPageTags::OnAdd() {
    int unmapped = 0;
    const std::string typed = Utf16ToBytes(newTagEdit->text().toStdU16String(), &unmapped);
    const std::string name = UpperTagName(Trimmed(typed));
    // A character the code page has no byte for would be dropped: another name.
    const QString refusal =
        unmapped != 0 ? tr("A tag name can only hold characters of the windows-1252 code page.")
                      : Refusal(name);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, QApplication::applicationDisplayName(), refusal);
        return;
    }
    if (!workTags.insert(name).second) return;
    InsertSorted(tagList, FromBytes(name));
    SetModified(true);
}

void CPageTags::OnRemove() {
    QListWidgetItem* item = tagList->currentItem();
    if (!item || !item->isSelected()) return;
    int unmapped = 0;
    workTags.erase(Utf16ToBytes(item->text().toStdU16String(), &unmapped));
    delete item;
    // Left with no selection, so a second Remove does nothing.
    tagList->setCurrentRow(-1);
    SetModified(true);
}

void CPageTags::OnResetList() {
    SyntaxSettings::ResetTags(workTags);
    FillTagList();
    SetModified(true);
}

void CPageTags::OnApply() { settings.ApplyTags(workTags); }
