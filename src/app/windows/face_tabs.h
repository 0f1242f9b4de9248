#pragma once

// The tab bar of a document window's faces.

#include <QTabBar>

// The tabs "HTML Source" and "Preview". With both faces side by side, both tabs show as
// chosen, and a click on either asks for that face alone.
class FaceTabs : public QTabBar {
    Q_OBJECT
public:
    explicit FaceTabs(QWidget* parent = nullptr);

    void SetBothChosen(bool both);
    bool BothChosen() const { return bothChosen; }

Q_SIGNALS:
    // A tab was clicked while both were chosen.
    void faceAskedAlone(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool bothChosen = false;
};
