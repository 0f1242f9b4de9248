/*
 * Runs the preview in a real browser widget and checks both ends of it: the file the view writes
 * for the page and what the browser makes of that file. A refresh writes the document's text to a
 * TVP file beside the document, or in the temporary folder when there is no usable place there,
 * and has the browser load it. The browser answers asynchronously, so the helpers run an event
 * loop until a page has loaded or a callback has delivered its value. The fixture points TMPDIR
 * into its own folder, so that every preview file can be found and counted. The last test needs no
 * browser and checks how its command-line flags are put together.
 */
#include "app/preview/tagvane_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "app/document/tagvane_doc.h"
#include "app/preview/webengine_setup.h"
#include "support/app_test_support.h"
#include "files/preview_file.h"

namespace {

// An upper limit for each wait. A wait ends as soon as the answer is there, so the full time is
// spent just when something fails.
constexpr int kTimeoutMs = 30000;

// Runs the event loop until the browser answers through `ask`'s callback, or times out.
// The answer lives in shared state so that a late callback after a timeout is harmless.
template <class Ask>
QVariant Answer(Ask ask) {
    struct State {
        QEventLoop loop;
        QVariant value;
        bool done = false;
    };
    // Owned jointly by this call and the callback, so whichever ends last frees it.
    auto state = std::make_shared<State>();
    // The flag is set as well as the loop told to quit, because a callback that runs inside ask()
    // comes before the loop has started, and quitting a loop that is not running has no effect.
    ask([state](const QVariant& v) {
        state->value = v;
        state->done = true;
        state->loop.quit();
    });
    if (!state->done) {
        // The timer is tied to the loop, so it can no longer fire once the state is gone.
        QTimer::singleShot(kTimeoutMs, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    EXPECT_TRUE(state->done) << "the browser did not answer";
    // After a timeout this is an invalid QVariant, which callers turn into an empty string or 0;
    // the failure has already been recorded above.
    return state->value;
}

// The page's text as a std::string, so that a failing comparison prints readably.
std::string PageText(QWebEngineView* browser) {
    // toPlainText() returns at once and delivers later, so the reply is copied into the inner
    // callback. Blank space around the text is cut off, while the blank lines between paragraphs
    // stay.
    return Answer([browser](auto reply) {
               browser->page()->toPlainText(
                   [reply](const QString& text) { reply(QVariant(text)); });
           })
        .toString()
        .trimmed()
        .toStdString();
}

QVariant RunScript(QWebEngineView* browser, const QString& script) {
    return Answer([browser, script](auto reply) {
        browser->page()->runJavaScript(script, [reply](const QVariant& v) { reply(v); });
    });
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened from passing for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList PreviewFilesIn(const QString& folder) {
    // Gives bare names without the folder. Hidden and system entries are asked for too, so that no
    // leftover goes uncounted.
    return QDir(folder).entryList({"TVP*"}, QDir::Files | QDir::System | QDir::Hidden);
}

// A view on a document, as the document window makes it.
class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Read before the variable is changed. A null array means it was not set at all, which
        // TearDown() tells apart from set but empty.
        savedTmp = qgetenv("TMPDIR");
        tempFolder = root.filePath("tmp");
        ASSERT_TRUE(QDir().mkpath(tempFolder));
        // Unsaved documents preview from the temporary folder; keep that one ours.
        qputenv("TMPDIR", tempFolder.toLocal8Bit());
    }
    // Runs after the test's own objects are gone, so views delete their files while TMPDIR still
    // points to the test's folder.
    void TearDown() override {
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }

    // The fixture site copied to a folder whose name needs escaping in an address.
    QString CopySite() {
        // An unescaped # would begin the fragment of an address and cut the path off at "my site
        // ".
        const QString site = root.filePath("my site #1");
        EXPECT_TRUE(QDir().mkpath(site));
        // Previews are written beside the document, so the tests work on a copy and the fixture
        // folder stays as it is.
        for (const QString& name : QDir(TAGVANE_TEST_DATA "/site").entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(TAGVANE_TEST_DATA "/site/" + name, site + "/" + name));
        return site;
    }

    // Opens a file as the application does: reads it, then takes its name.
    static bool Open(CTagvaneDoc& doc, const QString& path) {
        // When the read fails the name is not taken, and the document keeps the path it had.
        if (!doc.OnOpenDocument(path)) return false;
        doc.SetPathName(path);
        return true;
    }

    static std::unique_ptr<CTagvaneView> MakeView(CTagvaneDoc& doc,
                                                  PreviewLedger* notes = nullptr) {
        // The view gets the document's address, and each test declares the document first so that
        // the view is destroyed before it.
        auto view = std::make_unique<CTagvaneView>(&doc, notes);
        // The view is never shown or laid out by a window, so it is given a size for the page by
        // hand.
        view->resize(400, 300);
        return view;
    }

    // Refreshes and waits for the page to finish loading.
    static bool RefreshAndWait(CTagvaneView& view) {
        // The spy is attached before the refresh starts the load, so the end of the load cannot be
        // missed.
        QSignalSpy loaded(view.Browser(), &QWebEngineView::loadFinished);
        view.OnUpdate();
        if (!loaded.wait(kTimeoutMs)) return false;
        // The result of the latest load counts. False therefore means either that the page failed
        // to load or, from the line above, that it did not finish in time.
        return loaded.takeLast().at(0).toBool();
    }

    QTemporaryDir root;
    QString tempFolder;
    QByteArray savedTmp;
};

TEST_F(PreviewViewTest, ShowsTheOpenedPageWithItsImageAndStyleFromAFileBesideIt) {
    const QString site = CopySite();
    CTagvaneDoc doc;
    ASSERT_TRUE(Open(doc, site + "/index.html"));
    auto view = MakeView(doc);

    QSignalSpy loaded(view->Browser(), &QWebEngineView::loadFinished);
    // This is the call that first fills the view, so the test waits by hand; RefreshAndWait()
    // would go through OnUpdate() instead.
    view->OnInitialUpdate();
    ASSERT_TRUE(loaded.wait(kTimeoutMs));
    EXPECT_TRUE(loaded.takeFirst().at(0).toBool());

    const QFileInfo file(view->PreviewFile());
    // The file has to lie in the document's folder, or the page's relative links to its image and
    // style would lead nowhere.
    EXPECT_EQ(file.absolutePath(), site);
    // The name is TVP and one to four upper-case hexadecimal digits: TVP1A.htm fits, TVP12345.htm
    // does not.
    EXPECT_TRUE(QRegularExpression("^TVP[0-9A-F]{1,4}\\.htm$").match(file.fileName()).hasMatch())
        << file.fileName().toStdString();
    // The text may be unsaved work, so nobody but the owner gets to read the file.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(ReadAll(view->PreviewFile()).toStdString(), doc.GetSourceText());
    // The path of a QUrl comes back decoded. That it equals the plain path, with its space and #,
    // shows that the address was escaped properly.
    EXPECT_EQ(view->Browser()->url().path().toStdString(), view->PreviewFile().toStdString());

    EXPECT_EQ(PageText(view->Browser()), "Fixture page\n\nRelative image below.");
    // An image that failed to load can also report itself complete; the width of 6 shows that it
    // was really decoded.
    EXPECT_EQ(RunScript(view->Browser(),
                        "document.images[0].complete + ' ' + document.images[0].naturalWidth")
                  .toString(),
              "true 6");
    EXPECT_EQ(RunScript(view->Browser(), "getComputedStyle(document.body).color").toString(),
              "rgb(1, 2, 3)");
}

TEST_F(PreviewViewTest, RefreshShowsTheEditedTextFromTheSameFile) {
    const QString site = CopySite();
    CTagvaneDoc doc;
    ASSERT_TRUE(Open(doc, site + "/index.html"));
    auto view = MakeView(doc);
    ASSERT_TRUE(RefreshAndWait(*view));
    const QString first = view->PreviewFile();

    // The byte E9 is é in Latin-1 and is not valid UTF-8 on its own. The file must keep that
    // single byte, and the page must still show the letter.
    doc.Buffer().LoadWholeText(nullptr, "<p>edited</p>\r\n<p>\xE9t\xE9</p>");
    ASSERT_TRUE(RefreshAndWait(*view));
    EXPECT_EQ(view->PreviewFile(), first);
    EXPECT_EQ(ReadAll(first), QByteArray("<p>edited</p>\r\n<p>\xE9t\xE9</p>"));
    EXPECT_EQ(PageText(view->Browser()), "edited\n\n\u00e9t\u00e9");
    // The refresh wrote over the same file; a new file for each refresh would soon litter the
    // user's folder.
    EXPECT_EQ(PreviewFilesIn(site), QStringList{QFileInfo(first).fileName()});

    // The same text again still reloads.
    ASSERT_TRUE(RefreshAndWait(*view));
    EXPECT_EQ(PageText(view->Browser()), "edited\n\n\u00e9t\u00e9");
}

// A document window makes its preview before the file is read: an empty page written then
// would be a file for nothing.
TEST_F(PreviewViewTest, NothingIsWrittenUntilTheDocumentHasItsText) {
    const QString site = CopySite();
    CTagvaneDoc doc;
    auto view = MakeView(doc);
    // The document has neither been read nor created as new, so this first update has nothing to
    // show and must leave the disk and the browser alone.
    view->OnInitialUpdate();
    EXPECT_TRUE(view->GetPreviewFile().isEmpty());
    // The temporary folder is where the file would have gone, as the document has no path yet.
    EXPECT_TRUE(PreviewFilesIn(tempFolder).isEmpty());
    EXPECT_TRUE(view->Browser()->url().isEmpty());

    ASSERT_TRUE(Open(doc, site + "/index.html"));
    // The same view picks up the text on the next refresh, so passing over the first update does
    // not leave it stuck.
    ASSERT_TRUE(RefreshAndWait(*view));
    EXPECT_EQ(PreviewFilesIn(site).size(), 1);
    EXPECT_EQ(PageText(view->Browser()), "Fixture page\n\nRelative image below.");
}

// The notes let a later start remove what a killed run left: each file is noted while it
// exists and forgotten when deleted.
TEST_F(PreviewViewTest, TheFilesItMakesAreNotedWhileTheyExist) {
    const QString runtime = root.filePath("run");
    // Declared before the view, which gets a pointer to it and uses it once more when it deletes
    // its file.
    PreviewLedger notes(QFile::encodeName(runtime).toStdString());
    // Reads the notes from disk on every call, since the view changes them in between. With no
    // notes file yet the result is empty.
    const auto noted = [&] {
        const QStringList files = QDir(runtime).entryList(QDir::Files);
        return files.isEmpty() ? QByteArray() : ReadAll(runtime + "/" + files[0]);
    };
    CTagvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument("Tagvn1"));
    auto view = MakeView(doc, &notes);
    ASSERT_TRUE(RefreshAndWait(*view));
    const QString file = view->PreviewFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(noted().contains(QFile::encodeName(file))) << noted().toStdString();

    // Destroying the view has to remove the file and its note together: a note left behind would
    // name a file that is gone.
    view.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(noted().contains(QFile::encodeName(file))) << noted().toStdString();
}

TEST_F(PreviewViewTest, EachViewHasItsOwnFileDeletedWithIt) {
    const QString site = CopySite();
    CTagvaneDoc doc;
    ASSERT_TRUE(Open(doc, site + "/index.html"));
    // Both views show the same document, so a file name derived from the document alone would make
    // them overwrite each other.
    auto first = MakeView(doc);
    auto second = MakeView(doc);
    ASSERT_TRUE(RefreshAndWait(*first));
    ASSERT_TRUE(RefreshAndWait(*second));
    const QString firstFile = first->PreviewFile();
    const QString secondFile = second->PreviewFile();
    EXPECT_NE(firstFile, secondFile);
    EXPECT_EQ(PreviewFilesIn(site).size(), 2);

    // Deleting the first view must spare the other's file, although both lie in the same folder
    // and have the same kind of name.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(firstFile));
    EXPECT_TRUE(QFileInfo::exists(secondFile));
    second.reset();
    EXPECT_TRUE(PreviewFilesIn(site).isEmpty());
}

TEST_F(PreviewViewTest, UnsavedDocumentPreviewsFromTheTempFolderAndMovesWhenSaved) {
    CTagvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument("Tagvn1"));
    auto view = MakeView(doc);

    // Empty text: an empty file and a blank page.
    ASSERT_TRUE(RefreshAndWait(*view));
    const QString tempFile = view->PreviewFile();
    EXPECT_EQ(QFileInfo(tempFile).absolutePath(), QDir(tempFolder).absolutePath());
    // A new document has a text, if an empty one, so a file is made for it, unlike for a document
    // that has not been loaded at all.
    EXPECT_EQ(QFileInfo(tempFile).size(), 0);
    EXPECT_EQ(PageText(view->Browser()), "");

    const QString site = CopySite();
    // The relative image can be found just from the site folder, so its width at the end shows
    // that the preview really moved there.
    doc.Buffer().LoadWholeText(nullptr, "<img src=\"pixel.png\"><p>saved</p>");
    ASSERT_TRUE(doc.OnSaveDocument(site + "/a.htm"));
    // Writing the file and taking its name are separate steps; without this one the document would
    // still count as untitled and its preview would stay in the temporary folder.
    doc.SetPathName(site + "/a.htm");
    ASSERT_TRUE(RefreshAndWait(*view));
    // The move leaves nothing behind: the old file is removed once the document has a folder of
    // its own.
    EXPECT_FALSE(QFileInfo::exists(tempFile));
    EXPECT_TRUE(PreviewFilesIn(tempFolder).isEmpty());
    EXPECT_EQ(QFileInfo(view->PreviewFile()).absolutePath(), site);
    EXPECT_EQ(PageText(view->Browser()), "saved");
    EXPECT_EQ(RunScript(view->Browser(), "document.images[0].naturalWidth").toInt(), 6);
}

TEST_F(PreviewViewTest, WithNoFolderBesideTheDocumentThePreviewComesFromTheTempFolder) {
    const QString site = CopySite();
    CTagvaneDoc doc;
    ASSERT_TRUE(Open(doc, site + "/index.html"));
    auto view = MakeView(doc);
    ASSERT_TRUE(RefreshAndWait(*view));
    const QString shown = view->PreviewFile();

    // Saved under a folder that has since gone away.
    doc.SetPathName(root.filePath("gone/a.htm"));
    // The folder does not exist, so no file can be made beside the document and the view falls
    // back to the temporary folder.
    ASSERT_TRUE(RefreshAndWait(*view));
    EXPECT_FALSE(QFileInfo::exists(shown));  // the old file went with the old path
    EXPECT_EQ(QFileInfo(view->PreviewFile()).absolutePath(), QDir(tempFolder).absolutePath());
    // The fallback counts as a normal preview, not as an error to report.
    EXPECT_TRUE(view->Problem().isEmpty());
    EXPECT_EQ(PageText(view->Browser()), "Fixture page\n\nRelative image below.");
}

TEST_F(PreviewViewTest, WhenNoFileCanBeMadeAnywhereTheFaceSaysWhy) {
    CTagvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument("Tagvn1"));
    doc.Buffer().LoadWholeText(nullptr, "<p>text</p>");
    doc.SetPathName(root.filePath("gone/a.htm"), false);
    // With this folder missing as well, both places fail. TearDown() puts the variable back
    // afterwards.
    qputenv("TMPDIR", root.filePath("no temp either").toLocal8Bit());
    auto view = MakeView(doc);
    // The refresh still reports a loaded page, because the explanation is itself shown in the
    // browser.
    ASSERT_TRUE(RefreshAndWait(*view));
    EXPECT_TRUE(view->PreviewFile().isEmpty());
    // The reason given is about the document's own folder, the place tried first, and not about
    // the temporary one.
    EXPECT_TRUE(view->Problem().contains("gone")) << view->Problem().toStdString();
    // Looking for the prefix from position 0 alone gives 0 just when the text begins with it.
    EXPECT_EQ(PageText(view->Browser()).rfind("No preview: ", 0), 0u) << PageText(view->Browser());
}

TEST_F(PreviewViewTest, AFileReplacedByALinkIsLeftAloneAndANewOneMade) {
    const QString site = CopySite();
    CTagvaneDoc doc;
    ASSERT_TRUE(Open(doc, site + "/index.html"));
    auto view = MakeView(doc);
    ASSERT_TRUE(RefreshAndWait(*view));
    const QString first = view->PreviewFile();
    const QString target = root.filePath("elsewhere.txt");
    {
        QFile file(target);
        // The text is 17 bytes long, so the comparison also catches a short write. The block
        // closes the file, and so flushes it, before it is read again.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not to be touched") == 17);
    }
    ASSERT_TRUE(QFile::remove(first));
    // The name the view remembers now leads to another file. Writing through it would overwrite
    // the link's target.
    ASSERT_TRUE(QFile::link(target, first));

    doc.Buffer().LoadWholeText(nullptr, "<p>fresh</p>");
    ASSERT_TRUE(RefreshAndWait(*view));
    // The view gives up the old name and makes a new file. The link is not its own, so it is
    // neither followed nor deleted.
    EXPECT_NE(view->PreviewFile(), first);
    EXPECT_EQ(PageText(view->Browser()), "fresh");
    EXPECT_EQ(ReadAll(target), "not to be touched");
    EXPECT_TRUE(QFileInfo(first).isSymLink());
}

TEST_F(PreviewViewTest, AFileRemovedBehindItsBackIsMadeAgain) {
    CTagvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument("Tagvn1"));
    doc.Buffer().LoadWholeText(nullptr, "<p>still here</p>");
    auto view = MakeView(doc);
    ASSERT_TRUE(RefreshAndWait(*view));
    ASSERT_TRUE(QFile::remove(view->PreviewFile()));

    ASSERT_TRUE(RefreshAndWait(*view));
    // The view must notice that its file is gone and not assume that the one it made earlier still
    // exists.
    EXPECT_TRUE(QFileInfo::exists(view->PreviewFile()));
    EXPECT_EQ(PageText(view->Browser()), "still here");
    EXPECT_EQ(PreviewFilesIn(tempFolder).size(), 1);
}

TEST_F(PreviewViewTest, PrintsToPdfAsTextAndReportsAFailedPrint) {
    CTagvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument("Tagvn1"));
    doc.Buffer().LoadWholeText(nullptr, "<h1>Printed heading</h1>");
    auto view = MakeView(doc);
    ASSERT_TRUE(RefreshAndWait(*view));

    // Makes a new printer for each print, since PrintTo() takes ownership of the one it is given.
    const auto pdfPrinter = [](const QString& file) {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return printer;
    };
    const QString pdf = root.filePath("out.pdf");
    QSignalSpy done(view.get(), &CTagvaneView::printDone);
    // True means that the print has begun; how it ended comes later through printDone. No event
    // loop runs before the next line, so the first print is still under way there.
    ASSERT_TRUE(view->PrintTo(pdfPrinter(pdf)));
    EXPECT_FALSE(view->PrintTo(std::make_unique<QPrinter>()));  // one print at a time
    ASSERT_TRUE(done.wait(kTimeoutMs));
    EXPECT_TRUE(done.takeFirst().at(0).toBool());
    QProcess reader;
    // The dash sends the text to standard output. The test needs the pdftotext tool: if it cannot
    // be started, the wait below fails.
    reader.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished(kTimeoutMs));
    EXPECT_TRUE(reader.readAllStandardOutput().contains("Printed heading"))
        << "the browser's own PDF, its text still text";

    // A file that cannot be written: the user is told, and the next print may start.
    QString told;
    const auto answered = apptest::AnswerMessageBox(QMessageBox::Ok, &told);
    // The print still starts, because the bad path comes to light when the file is written; the
    // failure arrives with the signal, not as the return value.
    ASSERT_TRUE(view->PrintTo(pdfPrinter(root.filePath("no/such/folder/out.pdf"))));
    ASSERT_TRUE(done.wait(kTimeoutMs));
    EXPECT_FALSE(done.takeFirst().at(0).toBool());
    EXPECT_TRUE(*answered);
    EXPECT_EQ(told, "The page could not be printed.");
    // The busy state has to be cleared after a failure too, or every later print would be refused.
    EXPECT_FALSE(view->IsPrinting());
}

// Only root has the browser's sandbox switched off; flags the user set are kept.
TEST(PreviewWebEngineSetup, SandboxIsSwitchedOffOnlyForRoot) {
    struct Case {
        const char* current;
        bool root;
        const char* expected;
    };
    // Blank flags give the switch alone, with no space before it. A switch that is already there
    // is not added twice, and "--no-sandboxing" shows that whole words are compared: a plain text
    // search would take it for the switch.
    const Case cases[] = {
        {"", false, ""},
        {"--disable-gpu", false, "--disable-gpu"},
        {"", true, "--no-sandbox"},
        {"  ", true, "--no-sandbox"},
        {"--disable-gpu", true, "--disable-gpu --no-sandbox"},
        {"--no-sandbox --disable-gpu", true, "--no-sandbox --disable-gpu"},
        {"--no-sandboxing", true, "--no-sandboxing --no-sandbox"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChromiumFlagsFor(c.current, c.root), QByteArray(c.expected))
            << c.current << " root=" << c.root;
}

}  // namespace
