// The About box, laid out in dialog units.
#include "app/about_box.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "res/command_ids.h"
#include "res/icon_files.h"

namespace {

constexpr char kMakerAddress[] = "https://www.marrowick.example/tagvane/";
constexpr char kMakerHost[] = "www.marrowick.example";

// Places in dialog units: a quarter of the font's average character width across, an
// eighth of its height down, so the layout keeps its proportions with any font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics m(font);
        const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        baseX = (m.horizontalAdvance(letters) / 26 + 1) / 2;
        baseY = m.height();
    }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
    int X(int units) const { return (units * baseX + 2) / 4; }
    int Y(int units) const { return (units * baseY + 4) / 8; }

private:
    int baseX = 6;
    int baseY = 13;
};

QLabel* Static(QWidget* parent, const QString& text, const QRect& at) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // no markup and no mnemonics in these texts
    label->setGeometry(at);
    // Our font may be wider than the one the layout was drawn for: never cut the text.
    label->resize(std::max(at.width(), label->sizeHint().width()), at.height());
    return label;
}

}  // namespace

CAboutBox::CAboutBox(QWidget* parent, CHyperLink::Opener opener) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog%1").arg(kDialogId));
    setWindowTitle(QStringLiteral("About Tagvane"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const DialogUnits du(font());

    auto* icon = new QLabel(this);
    const QRect iconRect = du.Rect(11, 17, 21, 20);
    const int side = std::min(iconRect.width(), iconRect.height());
    icon->setPixmap(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(IconFile(IDR_MAINFRAME)))
                        .pixmap(side, side));
    icon->setGeometry(QRect(iconRect.topLeft(), QSize(side, side)));

    QLabel* version = Static(this, QStringLiteral("Tagvane Version 2.1"), du.Rect(46, 7, 119, 8));
    QLabel* notice =
        Static(this, QStringLiteral("Copyright \u00A9 Marrowick. All rights reserved."),
               du.Rect(46, 18, 120, 8));
    link = new CHyperLink(QString::fromLatin1(kMakerHost), this);
    link->setObjectName(QStringLiteral("link%1").arg(kLinkId));
    link->setGeometry(du.Rect(46, 28, 142, 8));
    if (opener) link->SetOpener(std::move(opener));
    Static(this, QStringLiteral("Designed and written by the Marrowick team."),
           du.Rect(46, 46, 147, 8));
    Static(this, QStringLiteral("Thanks to everyone who tried the early versions"),
           du.Rect(46, 76, 182, 8));
    Static(this, QStringLiteral("and sent us their notes, fixes and ideas."),
           du.Rect(46, 85, 182, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(du.Rect(178, 7, 50, 14));
    // Beside the texts of its rows, however wide the font makes them.
    const int besideTexts = std::max(version->geometry().right(), notice->geometry().right());
    if (ok->x() <= besideTexts + du.X(4)) ok->move(besideTexts + du.X(7), ok->y());
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Blue whether visited or not, and no hover colour of its own.
    const QColor blue(0, 0, 255);
    CHyperLink::SetLinkColors(blue, blue, blue, QColor());
    link->SetTarget(QString::fromLatin1(kMakerAddress));

    QSize size(du.X(235), du.Y(100));
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        size = size.expandedTo(QSize(child->geometry().right() + du.X(7), size.height()));
    setFixedSize(size);
}
