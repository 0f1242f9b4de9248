#pragma once

// The About box: the program's name, version, maker and web address.

#include <QDialog>

#include "app/hyper_link.h"

// Help > About: the program's name and version, its maker and credits, and the maker's
// web address as a link.
class CAboutBox : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 100;
    static constexpr int kLinkId = 1000;

    explicit CAboutBox(QWidget* parent = nullptr, CHyperLink::Opener opener = {});

    CHyperLink* Link() const { return link; }

private:
    CHyperLink* link = nullptr;
};
