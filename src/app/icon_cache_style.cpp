// The application style that makes the title bar icons once.
#include "app/icon_cache_style.h"

#include <QApplication>

QIcon IconCacheStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                   const QWidget* widget) const {
    // Only the title bar's icons, asked for plainly: they depend on neither the widget nor
    // its layout direction. An option can ask for another state or size.
    if (option || icon < SP_TitleBarMenuButton || icon > SP_TitleBarContextHelpButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    const auto found = icons.constFind(int(icon));
    if (found != icons.constEnd()) return *found;
    QIcon made = QProxyStyle::standardIcon(icon, nullptr, widget);
    icons.insert(int(icon), made);
    return made;
}

void IconCacheStyle::Install() {
    QStyle* current = QApplication::style();
    if (!current || qobject_cast<IconCacheStyle*>(current)) return;
    QApplication::setStyle(new IconCacheStyle(current->name()));
}
