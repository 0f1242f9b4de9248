#pragma once

// The application style that makes the title bar icons once.

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The application's style with its title bar icons made once. Every document window asks
// the style for the icons of its window menu when it is made, and the style would read
// and decode them from their image files each time.
class IconCacheStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style of this name, the one the application uses.
    explicit IconCacheStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Puts the cache over whatever style the application has, once.
    static void Install();

private:
    mutable QHash<int, QIcon> icons;
};
