#pragma once

#include "options/ui/options_page.h"

class QCheckBox;
class QSpinBox;
class SyntaxSettings;

// "Editing": the matching tag's mark and the colouring of style and script contents (on
// at the first run), the aids that put text in as the user types, each off at the first
// run, the tab width, and how the preview draws (on the processor at the first run).
class CPageEditing : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageEditing(SyntaxSettings& settings, QWidget* parent = nullptr);

    void OnApply() override;

    QCheckBox* KeepIndentation() const { return keepIndentation; }
    QCheckBox* CloseElements() const { return closeElements; }
    QCheckBox* TabInsertsSpaces() const { return tabInsertsSpaces; }
    QCheckBox* MatchTags() const { return matchTags; }
    QSpinBox* TabWidth() const { return tabWidth; }
    QCheckBox* StyleAndScript() const { return styleAndScript; }
    QCheckBox* PreviewOnGraphicsCard() const { return previewOnGraphicsCard; }

protected:
    void OnInitDialog() override;

private:
    SyntaxSettings& settings;
    QCheckBox* keepIndentation;
    QCheckBox* closeElements;
    QCheckBox* tabInsertsSpaces;
    QCheckBox* matchTags;
    QSpinBox* tabWidth;
    QCheckBox* styleAndScript;
    QCheckBox* previewOnGraphicsCard;
};
