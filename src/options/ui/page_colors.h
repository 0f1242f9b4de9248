#pragma once

#include <map>
#include <set>

#include "options/ui/options_page.h"
#include "platform/colorref.h"
#include "platform/logfont.h"

class CStyledLabel;
class QCheckBox;
class QListWidget;
class QPushButton;
class SyntaxSettings;

// "Font and Colors": per colour slot the text and background colours, bold and italic,
// and the editor font, on working copies that OK or Apply hand to the settings.
class CPageColors : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageColors(SyntaxSettings& settings, QWidget* parent = nullptr);

    void OnApply() override;
    // The defaults for every working copy (the settings change only with OK or Apply).
    void OnReset();

    // The working copies, for the sheet's callers to look at.
    const std::map<int, COLORREF>& WorkTextColors() const { return workTextColors; }
    const std::map<int, COLORREF>& WorkBackColors() const { return workBackColors; }
    const std::set<int>& WorkBold() const { return workBold; }
    const std::set<int>& WorkItalic() const { return workItalic; }
    const LOGFONTA& WorkFont() const { return workFont; }

    QListWidget* ColorList() const { return colorList; }
    CStyledLabel* Sample() const { return sample; }
    QCheckBox* BoldCheck() const { return boldCheck; }
    QCheckBox* ItalicCheck() const { return italicCheck; }

protected:
    void OnInitDialog() override;

private:
    void FillColorList();
    void ShowSample();
    // The slot of the selected item; -1 when nothing is selected.
    int SelectedIndex() const;
    void ChooseColor(std::map<int, COLORREF>& colors);
    void ChooseFont();
    void ToggleStyle(std::set<int>& indices, bool on);

    SyntaxSettings& settings;
    std::set<int> workBold;
    std::set<int> workItalic;
    std::map<int, COLORREF> workTextColors;
    std::map<int, COLORREF> workBackColors;
    LOGFONTA workFont{};

    QListWidget* colorList;
    CStyledLabel* sample;
    QCheckBox* boldCheck;
    QCheckBox* italicCheck;
};
