#pragma once

#include <QDialog>
#include <vector>

class COptionsPage;
class CPageColors;
class CPageEditing;
class CPageTags;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;
class SyntaxSettings;

// The Options sheet: the Font and Colors page, the Tags page, the Editing page. OK and
// Apply hand every page that was shown to the settings, refresh every open view and write
// the settings at once; Cancel drops the working copies (what Apply applied stays).
class CDlgOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgOptions(SyntaxSettings& settings, QWidget* parent = nullptr, int startPage = 0);

    CPageColors* PageColors() const { return colors; }
    CPageTags* PageTags() const { return tags; }
    CPageEditing* PageEditing() const { return editing; }
    QTabWidget* Tabs() const { return tabs; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;
    QPushButton* ApplyButton() const;

    // As the Apply button: false when there was nothing to apply.
    bool Apply();

    void accept() override;

private:
    SyntaxSettings& settings;
    CPageColors* colors;
    CPageTags* tags;
    CPageEditing* editing;
    std::vector<COptionsPage*> pages;
    QTabWidget* tabs;
    QDialogButtonBox* buttons;
};
