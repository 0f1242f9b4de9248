#pragma once

#include <QWidget>

// A page of the Options sheet. Its controls are built with it, but it takes its working
// copy of the settings only when it is first shown, and only a page that took one has
// anything to apply: a page never looked at must leave the settings alone.
class COptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit COptionsPage(const QString& caption, QWidget* parent = nullptr);

    const QString& Caption() const { return caption; }
    bool IsInitialized() const { return initialized; }

    // OK or Apply: the working copy replaces the settings; the sheet then refreshes the
    // views. Only called once initialised.
    virtual void OnApply() = 0;

Q_SIGNALS:
    // The page has a change that Apply would apply.
    void Changed();

protected:
    // Takes the working copy from the settings and fills the controls.
    virtual void OnInitDialog() = 0;
    // Reports a change (Apply becomes possible); false reports none.
    void SetModified(bool changed);
    void showEvent(QShowEvent* event) override;

private:
    QString caption;
    bool initialized = false;
};
