#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "app/main_frame.h"
#include "app/tagvane_app.h"
#include "app/tagvane_doc.h"

namespace {

// Each test starts with an empty settings folder, as on a first run.
class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(configDir.isValid());
        qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
    }
    QStringList SubWindowTitles(CTagvaneApp& app) {
        QStringList titles;
        for (QMdiSubWindow* w : app.MainFrame()->MdiArea()->subWindowList())
            titles << w->windowTitle();
        return titles;
    }
    QTemporaryDir configDir;
};

TEST_F(AppStartupTest, WithoutArgumentsOpensTagvn1AndWritesFirstRunSettings) {
    {
        CTagvaneApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(SubWindowTitles(app), QStringList{"Tagvn1"});
        ASSERT_EQ(app.Documents().size(), 1u);
        EXPECT_FALSE(app.Documents()[0]->IsModified());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    QSettings ini(configDir.filePath("Marrowick/Tagvane.conf"), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Syntax Coloring/Initialized").toInt(), 1);
    EXPECT_TRUE(ini.value("Syntax Coloring/Tags").toString().startsWith("A,B,BASE,"));
}

TEST_F(AppStartupTest, NamedFileGivesAWindowTitledWithItsName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("some.html");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html>\r\n</html>\r\n");
    f.close();

    CTagvaneApp app;
    ASSERT_TRUE(app.InitInstance({path}));
    EXPECT_EQ(SubWindowTitles(app), QStringList{"some.html"});
    EXPECT_EQ(app.Documents()[0]->buffer.LineCount(), 3);
    app.ExitInstance();
}

TEST_F(AppStartupTest, MissingFileShowsAMessageNamingItAndEndsTheStart) {
    QString shown;
    QTimer::singleShot(0, [&] {
        // The message is modal: read and dismiss it from the event loop it runs.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            shown = box->text();
            box->accept();
        }
    });
    CTagvaneApp app;
    EXPECT_FALSE(app.InitInstance({"/no/such/dir/missing.html"}));
    EXPECT_TRUE(shown.contains("/no/such/dir/missing.html")) << shown.toStdString();
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.Documents().empty());
}

}  // namespace
