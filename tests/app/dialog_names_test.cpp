// Every control of the program's dialogs has a name a screen reader can read, and Tab
// reaches each of them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <set>

#include "app/about_box.h"
#include "editor/ui/find_dialog.h"
#include "editor/ui/replace_dialog.h"
#include "options/syntax_settings.h"
#include "options/ui/dlg_options.h"
#include "platform/memory_profile.h"

namespace {

// Answers each search with NotFound and accepts each text, which is enough for a dialog that is
// only shown and walked through.
class NoFind : public FindDialogDriver {
public:
    // Handed out by reference, so the driver must outlive its dialog; the test declares it first
    // for that reason.
    FindFields fields;
    FindFields& Fields() override { return fields; }
    Result FindNext() override { return Result::NotFound; }
    bool EncodeText(std::u16string_view, std::string&) const override { return true; }
    std::u16string DecodeText(std::string_view) const override { return {}; }
};

// The same for replacing: nothing is found and ReplaceAll counts 0.
class NoReplace : public ReplaceDialogDriver {
public:
    ReplaceFields fields;
    ReplaceFields& Fields() override { return fields; }
    Result FindNext() override { return Result::NotFound; }
    Result Replace() override { return Result::NotFound; }
    int ReplaceAll() override { return 0; }
    bool EncodeText(std::u16string_view, std::string&) const override { return true; }
    std::u16string DecodeText(std::string_view) const override { return {}; }
};

// The controls of `dialog` that take the focus from the keyboard and show.
std::vector<QWidget*> FocusableControls(QWidget* dialog) {
    // Call this after show(), since a widget in a hidden window is not visible. A widget with a
    // focus proxy is left out because the proxy takes the focus in its place.
    std::vector<QWidget*> controls;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            w->focusProxy() == nullptr)
            controls.push_back(w);
    return controls;
}

// A failed ASSERT ends only this call, so the remaining dialogs are still checked.
void CheckDialog(const char* what, QWidget* dialog) {
    SCOPED_TRACE(what);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const std::vector<QWidget*> controls = FocusableControls(dialog);
    ASSERT_FALSE(controls.empty());
    for (QWidget* w : controls) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        // Trimmed first, so a name of nothing but spaces counts as missing.
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    // Tab, again and again, comes to every control.
    std::set<QWidget*> reached;
    // Follows the focus chain directly instead of sending key presses, so no window has to be
    // active.
    QWidget* at = controls.front();
    // The chain is a ring and has no end of its own, so the steps are limited: 5 controls allow
    // 15. The slack covers widgets with a focus proxy, where this walk stops although `controls`
    // leaves them out.
    for (std::size_t i = 0; i < controls.size() * 3 && at; ++i) {
        reached.insert(at);
        at = at->nextInFocusChain();
        while (at && !(at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus)))
            at = at->nextInFocusChain();
    }
    for (QWidget* w : controls)
        EXPECT_TRUE(reached.count(w)) << "Tab never reaches " << w->metaObject()->className();
    dialog->hide();
}

TEST(DialogNamesTest, EveryControlHasANameAndTabReachesIt) {
    NoFind find;
    FindDialog findDialog(find, nullptr);
    CheckDialog("Find", &findDialog);
    NoReplace replace;
    // Set before the dialog is made, so the dialog sees it from the start.
    replace.fields.selectionAllowed = true;
    ReplaceDialog replaceDialog(replace, nullptr);
    CheckDialog("Replace", &replaceDialog);
    MemoryProfile profile;
    SyntaxSettings settings;
    settings.InitializeFromStore(profile, "Marrowick");
    const char* const pages[] = {"Options, Font and Colors", "Options, Tags", "Options, Editing"};
    // The number picks both the page to open and its label in `pages`, so the two orders must
    // agree.
    for (int page : {0, 1, 2}) {
        CDlgOptions options(settings, nullptr, page);
        CheckDialog(pages[page], &options);
    }
    // Stands in for opening a link: it reports success and opens nothing.
    CAboutBox about(nullptr, [](const QUrl&) { return true; });
    CheckDialog("About", &about);
}

}  // namespace
