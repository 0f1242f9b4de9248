// The main window's menus: built from the menu tables, brought up to date as they open.
#include "app/windows/main_frame_menus.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "app/document/tagvane_doc.h"
#include "app/recent_file_list.h"
#include "app/windows/child_frame.h"
#include "app/windows/main_frame.h"
#include "app/windows/main_frame_owner.h"
#include "platform/qt/menu_item_text.h"
#include "res/command_ids.h"
#include "res/menus.h"
#include "res/strings.h"

namespace {

// Items added at run time: the recent files and the window list.
constexpr char kAddedItem[] = "tagvaneAddedItem";

// The length is passed along with the pointer because a string_view need not end in a null
// character.
QString Text(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// Gives 0 for an action that holds no number, such as a separator or a window list entry, so
// callers can compare the result with a command id directly.
int CommandOf(const QAction* action) {
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : 0;
}

// actions() returns its own list, so removing entries from the menu does not disturb the loop.
// deleteLater puts off the delete until the event loop runs again, so an action that is still
// sending a signal is not destroyed under it.
void RemoveAddedItems(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->property(kAddedItem).toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
}

}  // namespace

MainFrameMenus::MainFrameMenus(CMainFrame& frame, const MainFrameOwner& owner)
    : frame(frame), owner(owner) {
    // shown is still 0 here, which matches neither menu id, so the first Update always fills the
    // menu bar.
    noDocumentMenus = BuildMenu(IDR_MAINFRAME);
    documentMenus = BuildMenu(IDR_TAGVNTYPE);
}

std::vector<QMenu*> MainFrameMenus::BuildMenu(int menuId) {
    std::vector<QMenu*> popups;
    if (const MenuResource* menu = FindMenu(menuId))
        for (const MenuItem& popup : menu->popups) popups.push_back(BuildPopup(popup));
    return popups;
}

QMenu* MainFrameMenus::BuildPopup(const MenuItem& popup) {
    auto* menu = new QMenu(Text(popup.text), &frame);
    for (const MenuItem& item : popup.items) {
        if (item.kind == MenuItemKind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString());
        SetMenuItemText(*action, item.text);
        const int id = item.command;
        // CommandOf reads this id back when a popup opens, both to query the item's state and to
        // recognise the popups that take a recent file or window list.
        action->setData(id);
        action->setEnabled(!item.grayed);
        connect(action, &QAction::triggered, this, [this, id] { frame.ExecuteCommand(id); });
        connect(action, &QAction::hovered, this, [this, id] { frame.ShowPrompt(id); });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnAboutToShow(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this] { frame.ShowIdleMessage(); });
    return menu;
}

void MainFrameMenus::Update() {
    const int wanted = frame.MdiArea()->subWindowList().isEmpty() ? IDR_MAINFRAME : IDR_TAGVNTYPE;
    // Going from one document window to two wants the same menu, so the bar is left alone.
    if (wanted == shown) return;
    shown = wanted;
    frame.menuBar()->clear();  // the popups belong to the window and stay for the next switch
    for (QMenu* menu : Current()) frame.menuBar()->addMenu(menu);
}

const std::vector<QMenu*>& MainFrameMenus::Current() const {
    return shown == IDR_TAGVNTYPE ? documentMenus : noDocumentMenus;
}

// Runs for every popup; the two list updates return at once unless the popup holds their marker
// command. They come before the loop so that it walks the actions as they will be shown.
void MainFrameMenus::OnAboutToShow(QMenu* menu) {
    UpdateRecentFileItems(menu);
    UpdateWindowList(menu);
    const CommandRoute route = frame.Route();
    for (QAction* action : menu->actions()) {
        const int id = CommandOf(action);
        // Separators have no id, and added entries keep the state they were given when inserted; a
        // recent file entry does carry an id, so the property has to be tested as well.
        if (id <= 0 || action->property(kAddedItem).toBool()) continue;
        const CmdUI ui = route.Query(id);
        action->setEnabled(ui.enabled);
        // A mark only where there is one to show: no empty boxes beside the others.
        action->setCheckable(ui.checkSet && ui.checked);
        action->setChecked(ui.checkSet && ui.checked);
    }
}

// The popup is recognised by its table item for ID_FILE_MRU_FILE1. The first added entry carries
// the same id, so entries left from the last opening are told apart by kAddedItem.
void MainFrameMenus::UpdateRecentFileItems(QMenu* menu) {
    QAction* placeholder = nullptr;
    for (QAction* action : menu->actions())
        if (CommandOf(action) == ID_FILE_MRU_FILE1 && !action->property(kAddedItem).toBool())
            placeholder = action;
    if (!placeholder) return;
    RemoveAddedItems(menu);
    const auto& entries = owner.RecentFiles().Entries();
    // The placeholder stands, grayed, while the list is empty.
    placeholder->setVisible(entries.empty());
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        // Ids run on from the first one, so the third entry (i = 2) sends ID_FILE_MRU_FILE1 + 2;
        // the id stands for a position in the list, not for a path.
        const int id = ID_FILE_MRU_FILE1 + i;
        const QString path = QString::fromLocal8Bit(entries[i]);
        auto* action =
            new QAction(QString::fromLocal8Bit(RecentFileList::MenuText(i, entries[i])), menu);
        action->setProperty(kAddedItem, true);
        action->setData(id);
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, id] { frame.ExecuteCommand(id); });
        connect(action, &QAction::hovered, this, [this, id] { frame.ShowPrompt(id); });
        // Each entry goes in just before the placeholder, which keeps its place even when hidden,
        // so the entries stand in list order.
        menu->insertAction(placeholder, action);
    }
}

namespace {
// For files of one name in different folders, the shortest end of each folder's path that
// tells them apart ("site", "backup/site"); empty for a name no other file shares.
QHash<QString, QString> FolderHints(const QStringList& paths) {
    QHash<QString, QStringList> folders;  // file name -> the different folders it is in
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QStringList& list = folders[info.fileName()];
        // A folder counts once per name, so two windows on one document do not look like two files
        // that need telling apart.
        if (!list.contains(info.absolutePath())) list << info.absolutePath();
    }
    QHash<QString, QString> hints;  // keyed by the file's path
    for (auto group = folders.cbegin(); group != folders.cend(); ++group) {
        const QStringList& list = group.value();
        if (list.size() < 2) continue;
        // Takes one more trailing folder each round until all hints differ. For /a/site and
        // /b/site, depth 1 gives "site" twice, so seen holds 1 hint for 2 folders; depth 2 gives
        // "a/site" and "b/site" and ends the loop. longest also ends it, once depth covers every
        // part of every folder.
        for (int depth = 1;; ++depth) {
            QHash<QString, QString> tried;
            QSet<QString> seen;
            bool longest = true;
            for (const QString& folder : list) {
                const QStringList parts = folder.split(QLatin1Char('/'));
                longest = longest && depth >= parts.size();
                const QString hint =
                    parts.mid(qMax(0, parts.size() - depth)).join(QLatin1Char('/'));
                tried[folder + QLatin1Char('/') + group.key()] = hint;
                seen.insert(hint);
            }
            if (seen.size() == list.size() || longest) {
                hints.insert(tried);
                break;
            }
        }
    }
    return hints;
}
}  // namespace

void MainFrameMenus::UpdateWindowList(QMenu* menu) {
    bool isWindowMenu = false;
    for (QAction* action : menu->actions())
        isWindowMenu = isWindowMenu || CommandOf(action) == ID_WINDOW_NEW;
    if (!isWindowMenu) return;
    // Comes before the test for no windows, so entries from the last opening go away even when
    // nothing replaces them.
    RemoveAddedItems(menu);
    const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
    if (windows.isEmpty()) return;
    QAction* separator = menu->addSeparator();
    // Marked like the entries, or another separator would pile up with each opening.
    separator->setProperty(kAddedItem, true);
    QMdiSubWindow* current = frame.MdiArea()->currentSubWindow();
    QStringList paths;
    for (QMdiSubWindow* window : windows)
        if (auto* frame = qobject_cast<CChildFrame*>(window); frame && frame->Document())
            paths << frame->Document()->PathName();
    // Documents with no path yet take no part in the comparison of names.
    paths.removeAll(QString());
    const QHash<QString, QString> hints = FolderHints(paths);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QString title = window->windowTitle();
        if (auto* frame = qobject_cast<CChildFrame*>(window); frame && frame->Document()) {
            const QString hint =
                hints.value(QFileInfo(frame->Document()->PathName()).absoluteFilePath());
            if (!frame->Document()->PathName().isEmpty() && !hint.isEmpty())
                title += QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(hint));
        }
        // Done after the hint is added, so an ampersand in a folder name is doubled too, and
        // before the number's own "&" goes in front, which must stay single to mark the access
        // key. "R&D" as the second window becomes "&2 R&&D".
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The title is filled in last, so a "%1" inside it is left as it is.
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        action->setProperty(kAddedItem, true);
        action->setCheckable(window == current);
        action->setChecked(window == current);
        // The entry can outlive its window, and the QPointer turns null when the window is
        // destroyed; choosing the entry then does nothing.
        connect(action, &QAction::triggered, this, [this, window = QPointer(window)] {
            if (window) {
                if (window->isMinimized()) window->showNormal();
                frame.MdiArea()->setActiveSubWindow(window);
            }
        });
        connect(action, &QAction::hovered, this,
                [this] { frame.ShowPrompt(IDS_SC_ACTIVATE_CHILD); });
    }
}
