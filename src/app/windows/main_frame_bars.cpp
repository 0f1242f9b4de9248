// The main window's toolbar, status bar and main keys.
#include "app/windows/main_frame_bars.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/windows/caret_status.h"
#include "app/windows/child_frame.h"
#include "app/windows/main_frame.h"
#include "html/view_html_src.h"
#include "res/accelerators.h"
#include "res/command_ids.h"
#include "res/strings.h"
#include "res/toolbar.h"

namespace {

QString Text(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// The Qt key of an accelerator table's key code; 0 for one it cannot name.
int QtKeyOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        default:
            return 0;
    }
}

QKeySequence KeySequenceOf(const Accelerator& accelerator) {
    const int key = QtKeyOf(accelerator.key);
    if (key == 0) return {};
    Qt::KeyboardModifiers modifiers;
    if (accelerator.modifiers & ACC_SHIFT) modifiers |= Qt::ShiftModifier;
    if (accelerator.modifiers & ACC_CTRL) modifiers |= Qt::ControlModifier;
    if (accelerator.modifiers & ACC_ALT) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

}  // namespace

MainFrameBars::MainFrameBars(CMainFrame& frame) : frame(frame), idle([this] { OnIdle(); }) {
    BuildToolBar();
    BuildStatusBar();
    BuildAccelerators();
    // What the buttons show may change without a key or a click here: the clipboard by
    // another program, the focus, the window in front, a document's name or modified mark
    // (both in the main window's title).
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainFrameBars::PokeIdle);
    connect(qApp, &QApplication::focusChanged, this, &MainFrameBars::PokeIdle);
    connect(frame.MdiArea(), &QMdiArea::subWindowActivated, this, &MainFrameBars::PokeIdle);
    connect(&frame, &QWidget::windowTitleChanged, this, &MainFrameBars::PokeIdle);
}

void MainFrameBars::BuildToolBar() {
    toolBar = frame.addToolBar(QStringLiteral("Toolbar"));
    toolBar->setObjectName(QStringLiteral("Toolbar"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const ToolbarButton& button : MainToolbar()) {
        if (button.command == ID_SEPARATOR) {
            toolBar->addSeparator();
            continue;
        }
        const int id = button.command;
        // The desktop theme's icon when it has one, else our own.
        const QIcon icon = QIcon::fromTheme(
            Text(button.themeIcon), QIcon(QStringLiteral(":/icons/") + Text(button.iconFile)));
        QAction* action = toolBar->addAction(icon, Text(ToolTipText(id)));
        action->setData(id);
        action->setToolTip(Text(ToolTipText(id)));
        connect(action, &QAction::triggered, this, [this, id] { frame.ExecuteCommand(id); });
        connect(action, &QAction::hovered, this, [this, id] { ShowPrompt(id); });
        auto* widget = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        if (!widget) continue;
        widget->installEventFilter(this);
        // Without a way to draw the image (no theme icon and no SVG support in this Qt) the
        // button says what it does, rather than being an empty space.
        if (icon.pixmap(toolBar->iconSize()).isNull()) {
            // The tooltip without its key: "New (Ctrl+N)" -> "New".
            const QString tip = Text(ToolTipText(id));
            const qsizetype key = tip.indexOf(QStringLiteral(" ("));
            action->setText(key > 0 ? tip.left(key) : tip);
            widget->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    }
}

void MainFrameBars::BuildStatusBar() {
    QStatusBar* bar = frame.statusBar();
    messagePane = new QLabel;
    messagePane->setIndent(3);
    bar->addWidget(messagePane, 1);
    // Line and column, encoding, line breaks and OVR, sized for their widest texts so
    // that the bar does not jump as the caret moves.
    const char* widest[4] = {"Ln 9999999, Col 99999", "Windows-1252", "CRLF", "OVR"};
    for (int i = 0; i < 4; ++i) {
        auto* pane = new QLabel;
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QLatin1String(widest[i])) + 12);
        bar->addPermanentWidget(pane);
        caretPanes[i] = pane;
    }
    const int ids[3] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    QLabel* locks[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(Text(LoadString(ids[i])));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        pane->setEnabled(false);
        bar->addPermanentWidget(pane);
        locks[i] = pane;
    }
    lockPanes = std::make_unique<LockPanes>(locks[0], locks[1], locks[2]);
    ShowIdleMessage();
}

void MainFrameBars::BuildAccelerators() {
    // Keys of the views' own table are taken by the focused view before these.
    for (const Accelerator& accelerator : MainAccelerators()) {
        const QKeySequence keys = KeySequenceOf(accelerator);
        if (keys.isEmpty()) continue;
        auto* shortcut = new QShortcut(keys, &frame);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = accelerator.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { frame.ExecuteCommand(id); });
    }
}

void MainFrameBars::ShowPrompt(int id) {
    if (messagePane) messagePane->setText(Text(StatusPrompt(id)));
}

void MainFrameBars::ShowIdleMessage() {
    if (messagePane) messagePane->setText(Text(LoadString(IDS_IDLE_MESSAGE)));
}

bool MainFrameBars::eventFilter(QObject* watched, QEvent* event) {
    // A toolbar button's prompt stays only while the pointer rests on it.
    if (event->type() == QEvent::Leave && qobject_cast<QToolButton*>(watched)) ShowIdleMessage();
    return QObject::eventFilter(watched, event);
}

void MainFrameBars::OnIdle() {
    if (toolBar && toolBar->isVisible()) {
        const CommandRoute route = frame.Route();
        for (QAction* action : toolBar->actions()) {
            const int id = action->data().toInt();
            if (id > 0) action->setEnabled(route.Query(id).enabled);
        }
    }
    ShowCaretStatus();
    if (lockPanes) lockPanes->ReadIfStale();
}

void MainFrameBars::ShowCaretStatus() {
    CChildFrame* child = frame.ActiveChildFrame();
    const CEditView* view = child ? child->SourceView() : nullptr;
    const CaretStatus status = view ? CaretStatusOf(*view) : CaretStatus{};
    if (!caretPanes[0]) return;
    caretPanes[0]->setText(
        view ? QStringLiteral("Ln %1, Col %2").arg(status.line).arg(status.column) : QString());
    caretPanes[1]->setText(QString::fromStdString(status.encoding));
    caretPanes[2]->setText(QString::fromStdString(status.lineBreak));
    caretPanes[3]->setText(QStringLiteral("OVR"));
    caretPanes[3]->setEnabled(status.overwrite);
    caretPanes[3]->setVisible(bool(view));
}
