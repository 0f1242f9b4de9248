/*
 * Runs OnInitDialog once, on the first show event, so that switching tabs later keeps edits not
 * yet applied.
 */
#include "options/ui/options_page.h"

COptionsPage::COptionsPage(const QString& caption, QWidget* parent)
    : QWidget(parent), caption(caption) {}

void COptionsPage::SetModified(bool changed) {
    if (changed) Q_EMIT Changed();
}

void COptionsPage::showEvent(QShowEvent* event) {
    if (!initialized) {
        initialized = true;
        OnInitDialog();
    }
    QWidget::showEvent(event);
}
