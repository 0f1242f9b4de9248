#pragma once

#include <set>
#include <string>

#include "options/ui/options_page.h"

class QLineEdit;
class QListWidget;
class SyntaxSettings;

// "Tags": the tag names the source view colours as tags, edited on a working copy that
// OK or Apply hand to the settings.
class CPageTags : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageTags(SyntaxSettings& settings, QWidget* parent = nullptr);

    void OnApply() override;

    // Add, Remove and Reset List, as their buttons run them.
    void OnAdd();
    void OnRemove();
    void OnResetList();

    const std::set<std::string>& WorkTags() const { return workTags; }
    QListWidget* TagList() const { return tagList; }
    QLineEdit* NewTagEdit() const { return newTagEdit; }

protected:
    void OnInitDialog() override;
    // Enter in the name field adds the name it holds instead of pressing OK.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTagList();
    // Why `name` (trimmed, upper-cased) cannot be a tag; empty when it can.
    static QString Refusal(const std::string& name);

    SyntaxSettings& settings;
    std::set<std::string> workTags;
    QListWidget* tagList;
    QLineEdit* newTagEdit;
};
