#pragma once

// A label that is a link, opened in the user's browser.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

// Behaviour bits of a CHyperLink.
enum HyperLinkStyle : std::uint32_t {
    HLS_UNDERLINE = 0x01,
    HLS_HOVERCOLOUR = 0x02,
    HLS_AUTOSIZE = 0x04,
    HLS_OPENONDOWN = 0x08,
    HLS_FOCUSONCLICK = 0x10,
    HLS_NOHANDCURSOR = 0x20,
    HLS_PLAINWHENACTIVE = 0x40,
};

// A text that is a link: underlined in link colours, a hand pointer and a tooltip with the
// address, opened in the user's browser when clicked or when Space is pressed on it.
class CHyperLink : public QLabel {
    Q_OBJECT

public:
    // Opens an address; true when it was opened. The default hands it to the desktop,
    // never to a shell.
    using Opener = std::function<bool(const QUrl&)>;

    explicit CHyperLink(const QString& text, QWidget* parent = nullptr,
                        std::uint32_t styleFlags = HLS_UNDERLINE | HLS_AUTOSIZE | HLS_FOCUSONCLICK);

    // The colours shared by every link; an invalid hover colour means the system's
    // highlight colour as it is now.
    static void SetLinkColors(QColor link, QColor active, QColor visited, QColor hover);
    static QColor LinkColor();
    static QColor ActiveColor();
    static QColor VisitedColor();
    static QColor HoverColor();

    void SetTarget(const QString& address);
    const QString& Target() const { return target; }
    void SetOpener(Opener opener);
    bool WasFollowed() const { return wasFollowed; }
    // The colour the text is drawn in now.
    QColor TextColor() const;

    void FollowLink();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyFont();
    void FitToText();
    void UpdateColour();

    bool isActive = false;
    bool isOver = false;
    bool wasFollowed = false;
    std::uint32_t styleFlags;
    QString target;
    Opener opener;
};
