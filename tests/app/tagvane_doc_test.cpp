/*
 * Drives the whole application through its main window with simulated keys, menu commands and
 * dialogs answered in advance, then checks the bytes on disk, the window titles, the modified
 * state and the recent-file list. A test makes its files first, starts the application with or
 * without them, acts, and compares. An answer to a message box or file dialog has to be armed
 * before the command that raises it, because the command does not return while the dialog is up;
 * the returned object tells afterwards whether it was shown. Loading of large files is watched
 * through an event filter that records the document at each paint. The last test does without the
 * application and listens to a bare document's signals.
 */
#include <sys/stat.h>

#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QSettings>

#include "app/file_dialogs.h"
#include "app/recent_file_list.h"
#include "support/app_test_support.h"
#include "res/command_ids.h"

namespace {

using apptest::AnswerFileDialog;
using apptest::AnswerMessageBox;
using apptest::AppTest;
using apptest::ReadAll;
using apptest::WriteFile;

class DocumentTest : public AppTest {
protected:
    // Keys go to the source widget rather than into the buffer, so text lands at the caret. After
    // opening a file the caret is at the start: typing "+" into "c" gives "+c".
    void Type(const QString& text) { QTest::keyClicks(Source(), text); }
};

TEST_F(DocumentTest, TypingThenCtrlSWritesTheFileBytes) {
    // CRLF and LF endings are mixed on purpose: a save that settled on one kind of line end would
    // change bytes the user never touched.
    const QString path = MakeFile("a.html", "<p>a</p>\r\n\r\nline\nwith LF\r\n");
    ASSERT_TRUE(Start({path}));
    Type("x");
    // The file ends in a line break, so Ctrl+End puts the caret on the empty line after it and
    // "end" is written with no line end of its own.
    QTest::keyClick(Source(), Qt::Key_End, Qt::ControlModifier);
    Type("end");
    ASSERT_TRUE(Doc()->IsModified());
    QTest::keyClick(Source(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadAll(path), "x<p>a</p>\r\n\r\nline\nwith LF\r\nend");
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Titles(), QStringList{"a.html"});
}

TEST_F(DocumentTest, UndoRightAfterOpeningKeepsTheTextAndNothingAsksToBeSaved) {
    const QString path = MakeFile("u.html", "<p>loaded</p>");
    ASSERT_TRUE(Start({path}));
    // Putting the file's text into the buffer must not count as an edit that Undo can take back;
    // otherwise the first Undo would empty the document.
    EXPECT_FALSE(Frame()->QueryCommand(ID_EDIT_UNDO).enabled);
    QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Doc()->GetSourceText(), "<p>loaded</p>");
    EXPECT_FALSE(Doc()->IsModified());

    // A typed word and two Undos: back to the file's text, not to nothing.
    Type("w");
    // The first Undo takes back the "w". The second finds nothing left and must do nothing,
    // neither changing the text nor setting the modified state.
    QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Doc()->GetSourceText(), "<p>loaded</p>");
    EXPECT_FALSE(Doc()->IsModified());
    // Closing asks nothing, and the file keeps its bytes.
    const auto asked = AnswerMessageBox(QMessageBox::Yes);
    // The Yes armed above would save the document if a question came up, so the flag and the
    // file's bytes together show that none did.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_FALSE(*asked);
    EXPECT_EQ(ReadAll(path), "<p>loaded</p>");
}

TEST_F(DocumentTest, SaveOfAnUntitledDocumentAsksForANameAndRetitles) {
    ASSERT_TRUE(Start());
    Type("<p>new</p>");
    // The name has no extension, so that the one the save adds can be told from one the user
    // typed.
    const QString target = DataFile("chosen");
    const auto seen = AnswerFileDialog(target);
    // An untitled document has no path to write to, so plain Save has to go through the file
    // dialog here.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE));
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen->filters, DocumentFileFilters());
    EXPECT_TRUE(seen->filters[0].startsWith("Tagvn Files (*.htm)"));
    EXPECT_EQ(seen->defaultSuffix, "htm");
    ASSERT_FALSE(seen->proposed.isEmpty());
    // The proposed name is the untitled document's title with the default suffix: "Tagvn1" and
    // "htm" make "Tagvn1.htm".
    EXPECT_EQ(QFileInfo(seen->proposed[0]).fileName(), "Tagvn1.htm");

    // The name typed without an extension gets the document type's.
    EXPECT_EQ(ReadAll(target + ".htm"), "<p>new</p>");
    EXPECT_EQ(Doc()->PathName(), target + ".htm");
    EXPECT_EQ(Titles(), QStringList{"chosen.htm"});
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane - chosen.htm");
    EXPECT_FALSE(Doc()->IsModified());
    ASSERT_FALSE(app->RecentFiles().Entries().empty());
    // Saving under a new name also enters the file in the recent list, with the extension added
    // and not as it was typed.
    EXPECT_EQ(app->RecentFiles().Entries()[0], (target + ".htm").toStdString());

    // The next Save writes to the file without asking.
    Type("!");
    // An empty name stands for a cancelled dialog. Should Save ask again, the dialog would be
    // dismissed at once and the test would fail on the flag instead of hanging.
    const auto again = AnswerFileDialog(QString());
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_FALSE(again->shown);
    // The save left the caret where it was, after the typed text, so the "!" comes last.
    EXPECT_EQ(ReadAll(target + ".htm"), "<p>new</p>!");
}

TEST_F(DocumentTest, SaveAsMakesTheNewFileTheDocumentsFile) {
    const QString path = MakeFile("orig.html", "<p>o</p>");
    ASSERT_TRUE(Start({path}));
    Type("+");
    const QString copy = DataFile("copy.html");
    const auto seen = AnswerFileDialog(copy);
    // The document is modified at this point: the "+" must reach the copy and never the original.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE_AS));
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Save As");
    EXPECT_EQ(seen->defaultSuffix, "");
    // Save As on a named file offers the HTML types, whereas the first save of an untitled
    // document offers the list from DocumentFileFilters().
    EXPECT_EQ(seen->filters, HtmlFileFilters());
    ASSERT_FALSE(seen->proposed.isEmpty());
    EXPECT_EQ(QFileInfo(seen->proposed[0]).fileName(), "orig.html");

    EXPECT_EQ(ReadAll(copy), "+<p>o</p>");
    EXPECT_EQ(ReadAll(path), "<p>o</p>");
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Doc()->PathName(), copy);
    EXPECT_EQ(Titles(), QStringList{"copy.html"});
    // The newest entry comes first: the original was noted when it was opened and the copy when it
    // was saved, so the copy stands ahead of it.
    EXPECT_EQ(app->RecentFiles().Entries(),
              (std::vector<std::string>{copy.toStdString(), path.toStdString()}));

    // Save goes to the new file; the old one keeps what it had.
    Type("-");
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE));
    // The caret still stands behind the "+" typed earlier, which is why the "-" follows it instead
    // of starting the file.
    EXPECT_EQ(ReadAll(copy), "+-<p>o</p>");
    EXPECT_EQ(ReadAll(path), "<p>o</p>");
}

TEST_F(DocumentTest, TheOpenAndSaveAsDialogsOfferTheHtmlTypesFirst) {
    const QStringList filters = HtmlFileFilters();
    ASSERT_EQ(filters.size(), 2);
    // What the dialog shows, then what it matches with.
    EXPECT_EQ(filters[0],
              "HTML Files (*.htm;*.html;*.htx;*.shtm;*.shtml;*.asp;*.aspx;*.ascx) "
              "(*.htm *.html *.htx *.shtm *.shtml *.asp *.aspx *.ascx)");
    // The first pair of brackets is text for the user and the last is the pattern. A lone * also
    // matches names without a dot, which *.* would not.
    EXPECT_EQ(filters[1], "All Files (*.*) (*)");

    const QString path = MakeFile("b.html", "<p>b</p>");
    ASSERT_TRUE(Start());
    const auto cancelled = AnswerFileDialog(QString());
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_OPEN));
    ASSERT_TRUE(cancelled->shown);
    EXPECT_EQ(cancelled->title, "Open");
    EXPECT_EQ(cancelled->mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(cancelled->filters, filters);
    // Started without a file, the application has one untitled document, and a cancelled Open
    // neither adds to it nor closes it.
    EXPECT_EQ(app->Documents().size(), 1u);

    const auto chosen = AnswerFileDialog(path);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_OPEN));
    // The opened file gets a window of its own; the untitled document is not replaced, though
    // nothing was typed in it.
    EXPECT_EQ(Titles(), QStringList({"Tagvn1", "b.html"}));
    EXPECT_EQ(Doc()->GetSourceText(), "<p>b</p>");
}

TEST_F(DocumentTest, OpeningAFileThatIsOpenActivatesItsWindow) {
    const QString a = MakeFile("a.html", "a");
    const QString b = MakeFile("b.html", "b");
    ASSERT_TRUE(Start({a}));
    CTagvaneDoc* first = Doc();
    // Opening the second file takes the activation away from the first, so that a later return to
    // the first can be noticed.
    ASSERT_NE(app->OpenDocumentFile(b), nullptr);
    EXPECT_EQ(Titles(), QStringList({"a.html", "b.html"}));
    ASSERT_TRUE(QFile::link(a, DataFile("link.html")));

    // Neither spelling equals the path the file was opened with: one has an extra "./" and the
    // other is a symbolic link. Comparing the path texts would open a third document.
    for (const QString& same : {DataFile("./a.html"), DataFile("link.html")}) {
        SCOPED_TRACE(same.toStdString());
        // The second file is brought to the front in every round. Without this the first would
        // still be active from the round before, and the last check would pass even if nothing had
        // been activated.
        ASSERT_TRUE(app->OpenDocumentFile(b) != nullptr);
        EXPECT_EQ(app->OpenDocumentFile(same), first);
        EXPECT_EQ(app->Documents().size(), 2u);
        EXPECT_EQ(Doc(), first);
    }
}

TEST_F(DocumentTest, CloseOfAModifiedDocumentAsksYesNoCancel) {
    const QString path = MakeFile("c.html", "c");
    // One answer to the question, with what must follow from it: whether the document survives and
    // what the file holds afterwards.
    struct Case {
        QMessageBox::StandardButton answer;
        bool staysOpen;
        QByteArray file;
    };
    for (const Case& c : {Case{QMessageBox::Cancel, true, "c"}, Case{QMessageBox::No, false, "c"},
                          Case{QMessageBox::Yes, false, "+c"}}) {
        SCOPED_TRACE(c.answer);
        // The file is written anew in each round, so that a round does not depend on what an
        // earlier answer saved. After Yes it would otherwise begin as "+c".
        ASSERT_TRUE(WriteFile(path, "c"));
        ASSERT_TRUE(Start({path}));
        Type("+");
        QString question;
        const auto asked = AnswerMessageBox(c.answer, &question);
        // The command's result is not checked, since the three answers are judged by the documents
        // left open and the bytes on disk.
        Frame()->ExecuteCommand(ID_FILE_CLOSE);
        EXPECT_TRUE(*asked);
        // The question gives the full path and not just the title, so files of the same name in
        // different folders can be told apart.
        EXPECT_EQ(question, "Save changes to " + path + "?");
        EXPECT_EQ(app->Documents().size(), c.staysOpen ? 1u : 0u);
        EXPECT_EQ(ReadAll(path), c.file);
        if (c.staysOpen) {
            EXPECT_TRUE(Doc()->IsModified());
        }
        // After Cancel a modified document is still open, so the application is destroyed
        // directly, without the exit command, and the next round starts a fresh one.
        app.reset();
    }
}

TEST_F(DocumentTest, UnmodifiedDocumentsCloseWithoutAQuestion) {
    ASSERT_TRUE(Start());
    // The callback takes whatever modal window appears and closes it, so an unexpected question
    // sets the flag and does not block the test.
    const auto asked = apptest::WhenModal([](QWidget* w) { w->close(); });
    Child()->close();
    EXPECT_FALSE(*asked);
    EXPECT_TRUE(app->Documents().empty());
    EXPECT_EQ(Frame()->MenuShown(), 128);
}

TEST_F(DocumentTest, ExitAsksForEveryModifiedDocumentAndCancelKeepsAllOpen) {
    const QString a = MakeFile("a.html", "a");
    const QString b = MakeFile("b.html", "b");
    ASSERT_TRUE(Start({a}));
    Type("1");
    // The newly opened file becomes the active document, so the "1" goes into the first file and
    // the "2" into the second.
    app->OpenDocumentFile(b);
    Type("2");

    // Yes for the first, Cancel for the second: the first is saved, nothing closes.
    const auto answered = apptest::AnswerMessageBoxes({QMessageBox::Yes, QMessageBox::Cancel});
    // The answers are used up in the order the questions come, which here is the order of opening.
    // The command counts as executed even though the exit was called off.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_APP_EXIT));
    EXPECT_EQ(*answered, 2);
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(app->Documents().size(), 2u);
    // The Yes is carried out before the second question is asked, and the later Cancel does not
    // undo it. So the first file already has its edit while the second keeps its old bytes.
    EXPECT_EQ(ReadAll(a), "1a");
    EXPECT_EQ(ReadAll(b), "b");
}

TEST_F(DocumentTest, AFailedSaveTellsTheUserAndTheDocumentStaysModified) {
    const QString path = MakeFile("d.html", "d");
    ASSERT_TRUE(Start({path}));
    Type("+");
    QString message;
    const auto told = AnswerMessageBox(QMessageBox::Ok, &message);
    // The folder does not exist, which makes the write fail for root as well; a mere lack of
    // permission would not.
    EXPECT_FALSE(Doc()->DoSave("/no/such/dir/d.html"));
    EXPECT_TRUE(*told);
    // The message names the path that could not be written, which is not the document's own.
    EXPECT_TRUE(message.contains("/no/such/dir/d.html")) << message.toStdString();
    EXPECT_TRUE(Doc()->IsModified());
    // The document takes a new path only when the save succeeds, so after a failure the next Save
    // still goes to the old file.
    EXPECT_EQ(Doc()->PathName(), path);
}

// A read-only file is never replaced unasked, not even by root through the folder's
// permission: the user is told and offered another name.
TEST_F(DocumentTest, SavingAReadOnlyFileTellsTheUserAndOffersAnotherName) {
    const QString path = MakeFile("ro.html", "<p>ro</p>");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    ASSERT_TRUE(Start({path}));
    Type("+");
    QString message;
    // One message box both reports the refusal and offers another name. Answering No ends the save
    // there, with nothing written and the edit still pending.
    const auto refused = AnswerMessageBox(QMessageBox::No, &message);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_TRUE(*refused);
    EXPECT_TRUE(message.contains("read-only")) << message.toStdString();
    EXPECT_EQ(ReadAll(path), "<p>ro</p>");
    EXPECT_TRUE(Doc()->IsModified());

    const QString other = DataFile("other.html");
    const auto offered = AnswerMessageBox(QMessageBox::Yes);
    // The file dialog opens from within the same command once the box is answered with Yes, so
    // both answers have to be armed before Save runs.
    const auto named = AnswerFileDialog(other);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_TRUE(*offered);
    EXPECT_TRUE(named->shown);
    EXPECT_EQ(ReadAll(path), "<p>ro</p>");
    EXPECT_EQ(ReadAll(other), "+<p>ro</p>");
    // The other name is adopted as in Save As: later saves go there, and the read-only file is
    // left as it was.
    EXPECT_EQ(Doc()->PathName(), other);
    EXPECT_FALSE(Doc()->IsModified());
}

// Notes the state of the newest document at each paint of a source view made after it
// starts watching: what a user sees of a file while it is read.
class NewSourcePaints : public QObject {
public:
    // The values are copied at the moment of the paint, because the document goes on growing
    // afterwards. The order of the members matters, as eventFilter() fills them by position.
    struct Seen {
        int lines;
        bool modified;
        bool visible;
        QString title;
    };
    // Holds a reference to the caller's pointer, not a copy of it, so that watching can begin
    // before the application exists. The caller sets the pointer when there is one to look at and
    // clears it to stop; the variable has to outlive this object.
    explicit NewSourcePaints(const CTagvaneApp*& app) : app(app) {
        // Source views that already exist are remembered and passed over later, leaving the ones
        // made from now on.
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<TextViewWidget*>(widget)) before.insert(widget);
        // A filter on the application object sees the events of all widgets, which is needed
        // because the view of interest has not been made yet.
        qApp->installEventFilter(this);
    }
    ~NewSourcePaints() override { qApp->removeEventFilter(this); }
    std::vector<Seen> seen;

protected:
    // Looks on without interfering: false is returned on every path, so the paint goes ahead as
    // usual after the snapshot.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A scroll area's contents are painted on its viewport, a child widget, so the view is
        // looked for in the parent of the widget that gets the event.
        auto* view = event->type() == QEvent::Paint && watched->parent()
                         ? qobject_cast<TextViewWidget*>(watched->parent())
                         : nullptr;
        // Other children of the view, such as scroll bars, are ruled out by the viewport
        // comparison. The pointer and the list are tested before use, since a paint can come
        // before there is an application or a document.
        if (!view || view->viewport() != watched || before.contains(view) || !app ||
            app->Documents().empty())
            return false;
        // The newest document is the last in the list, and it is taken to be the one a newly made
        // view shows.
        const CTagvaneDoc& doc = *app->Documents().back();
        // Climbs to the document window around the view. If there is none the search ends at null,
        // and the snapshot says not visible, with an empty title.
        QWidget* frame = view;
        while (frame && !qobject_cast<QMdiSubWindow*>(frame)) frame = frame->parentWidget();
        seen.push_back({doc.Buffer().LineCount(), doc.IsModified(), frame && frame->isVisible(),
                        frame ? frame->windowTitle() : QString()});
        return false;
    }

private:
    const CTagvaneApp*& app;
    QSet<QObject*> before;
};

// A large file of numbered lines, LF-ended: its first lines come in well before the rest.
QByteArray LargeFile(int lines) {
    // The HTML comment opened here is closed on the last line, so one construct spans the whole
    // file and crosses from the part shown first into the part read later.
    QByteArray bytes = "<!-- opened here\n";
    for (int i = 0; i < lines; ++i)
        bytes += "<p class=\"x\">line " + QByteArray::number(i) + "</p>\n";
    return bytes + "closed -->\n";
}

// The window shows a large file's first lines while the rest is read, from the command
// line and through File > Open alike; the text is whole and unmodified once the open ends.
TEST_F(DocumentTest, ALargeFileShowsItsFirstLinesWhileTheRestIsRead) {
    const QByteArray bytes = LargeFile(200000);  // about 6 MiB
    // Counts lines as the buffer does, with an empty one after the final line break: 200000
    // numbered lines and the two around them give 200002 breaks, hence 200003 lines.
    const int fileLines = int(bytes.count('\n')) + 1;
    for (const bool fromCommandLine : {true, false}) {
        SCOPED_TRACE(fromCommandLine ? "command line" : "File > Open");
        const QString path = MakeFile("big.html", bytes);
        // Declared ahead of the watcher, which refers to it and so has to be destroyed first.
        // While it is null, paints are ignored.
        const CTagvaneApp* watched = nullptr;
        NewSourcePaints paints(watched);
        if (fromCommandLine) {
            // The application is built by hand here, so that the pointer can be set before
            // InitInstance() reads the file; the paints to be seen happen inside that call.
            app = std::make_unique<CTagvaneApp>();
            watched = app.get();
            ASSERT_TRUE(app->InitInstance({path}));
        } else {
            ASSERT_TRUE(Start());
            // Set after the start, which keeps the paints of the untitled window during startup
            // out of the record.
            watched = app.get();
            ASSERT_NE(app->OpenDocumentFile(path), nullptr);
        }
        ASSERT_FALSE(paints.seen.empty());
        const NewSourcePaints::Seen& top = paints.seen.front();
        // More than one line means the window did not come up empty; fewer than a tenth, here
        // 20000, means that most of the file was still to come.
        EXPECT_GT(top.lines, 1);
        EXPECT_LT(top.lines, fileLines / 10);
        // Lines that arrive while loading are not edits, so even a half-read document must not
        // look modified.
        EXPECT_FALSE(top.modified);
        EXPECT_TRUE(top.visible);
        EXPECT_EQ(top.title, "big.html");

        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
        // Counts the one title and does not compare the whole list, because in the File > Open
        // round the untitled window is there too.
        EXPECT_EQ(Titles().count("big.html"), 1);
        EXPECT_EQ(Doc()->Buffer().LineCount(), fileLines);
        EXPECT_EQ(Doc()->GetSourceText(), bytes.toStdString());
        EXPECT_FALSE(Doc()->IsModified());
        // Cleared before the application goes away: the filter is still installed, and a paint
        // during the exit would otherwise look into an object being destroyed.
        watched = nullptr;
        Exit();
    }
}

// A read that fails after the first lines were shown takes the window and the document
// with it, and says why.
TEST_F(DocumentTest, ALargeFileRefusedAfterItsFirstLinesWereShownLeavesNoWindow) {
    QByteArray bytes = LargeFile(200000);
    // The NUL stands 100 bytes before the end, millions of bytes after the start, so the first
    // lines are on screen long before the reader comes to it.
    bytes[bytes.size() - 100] = '\0';
    const QString path = MakeFile("nul.html", bytes);
    ASSERT_TRUE(Start());
    const CTagvaneApp* watched = app.get();
    NewSourcePaints paints(watched);
    QString message;
    const auto told = AnswerMessageBox(QMessageBox::Ok, &message);
    EXPECT_EQ(app->OpenDocumentFile(path), nullptr);
    // Shows that a window had really been painted; a refusal before any line was shown would pass
    // the other checks as well.
    EXPECT_FALSE(paints.seen.empty());
    EXPECT_TRUE(*told);
    EXPECT_TRUE(message.contains("NUL")) << message.toStdString();
    // What remains is the untitled document from the start, and one window for it. Both are
    // counted, because either could be left behind without the other.
    EXPECT_EQ(app->Documents().size(), 1u);
    EXPECT_EQ(Frame()->MdiArea()->subWindowList().size(), 1);
}

// Whatever is not a regular file is refused with a message that names its kind, and is
// never opened for reading (a FIFO with no writer would hang the program).
TEST_F(DocumentTest, OpeningWhatIsNotAFileIsRefusedWithItsKind) {
    const QString fifo = DataFile("pipe.html");
    // The mode lets the owner read and write, so the refusal cannot come from missing permission
    // but must come from the kind of file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(Start());
    QString message;
    const auto told = AnswerMessageBox(QMessageBox::Ok, &message);
    EXPECT_EQ(app->OpenDocumentFile(fifo), nullptr);
    EXPECT_TRUE(*told);
    EXPECT_TRUE(message.contains(fifo)) << message.toStdString();
    EXPECT_TRUE(message.contains("FIFO")) << message.toStdString();
    EXPECT_EQ(app->Documents().size(), 1u);
}

TEST_F(DocumentTest, FilesDroppedOnTheMainWindowOpen) {
    const QString a = MakeFile("a.html", "a");
    const QString b = MakeFile("b.html", "b");
    ASSERT_TRUE(Start());
    // The events below keep just a pointer to this data, so it has to live until both have been
    // delivered.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    // A drop goes only to the window that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the window and handled before the call returns; no real drag or mouse is
    // involved.
    QApplication::sendEvent(Frame(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame(), &drop);
    EXPECT_EQ(Titles(), QStringList({"Tagvn1", "a.html", "b.html"}));
}

TEST_F(DocumentTest, RecentFilesAreKeptMostRecentFirstAndReopenFromTheMenu) {
    std::vector<QString> paths;
    for (int i = 0; i < 12; ++i) paths.push_back(MakeFile(QString("r%1.html").arg(i), "r"));
    ASSERT_TRUE(Start({paths[0]}));
    // Twelve files go through a list that keeps ten, so r0 and r1 drop off the end, leaving r11 at
    // the front and r2 at the back.
    for (int i = 1; i < 12; ++i) app->OpenDocumentFile(paths[i]);
    app->OpenDocumentFile(paths[5]);  // already open: activated, not moved up
    const auto& entries = app->RecentFiles().Entries();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), paths[11].toStdString());
    EXPECT_EQ(entries.back(), paths[2].toStdString());
    Exit();

    QSettings ini(SettingsFile(), QSettings::IniFormat);
    // The stored keys count from 1 while the list counts from 0: File1 is the front entry and
    // File10 the last.
    EXPECT_EQ(ini.value("Recent File List/File1").toString(), paths[11]);
    EXPECT_EQ(ini.value("Recent File List/File10").toString(), paths[2]);

    // The next start lists them in the File menu and opens one from there.
    ASSERT_TRUE(QFile::remove(paths[10]));
    ASSERT_TRUE(Start());
    QMenu* file = Frame()->CurrentMenus()[0];
    // Emitting the signal by hand lets the menu prepare its entries as if it were about to open,
    // without a popup on the screen.
    Q_EMIT file->aboutToShow();
    QStringList recent;
    for (QAction* action : file->actions()) {
        // An action with no number in its data reads as 0. The range test picks out the
        // recent-file entries, and hidden ones among them are not counted.
        const int id = action->data().toInt();
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST && action->isVisible())
            recent << action->text();
    }
    // The file removed above is still listed: a missing file is noticed when it is chosen, not
    // when the menu is built.
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent[0], "&1 " + paths[11]);
    // The tenth entry has its shortcut mark before the 0 of "10", so each of the ten entries gets
    // a digit of its own.
    EXPECT_EQ(recent[9], "1&0 " + paths[2]);

    // The list reads r11, r10, r9 and so on, so offset 2 is r9. Opening it moves it to the front.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_MRU_FILE1 + 2));
    EXPECT_EQ(Doc()->PathName(), paths[9]);
    EXPECT_EQ(app->RecentFiles().Entries().front(), paths[9].toStdString());
    // A file that is gone leaves the list when chosen.
    AnswerMessageBox(QMessageBox::Ok);
    // The order is now r9, r11, r10, so the same offset reaches r10, the file that was removed.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_MRU_FILE1 + 2));
    EXPECT_EQ(app->RecentFiles().Entries().size(), 9u);
    for (const std::string& entry : app->RecentFiles().Entries())
        EXPECT_NE(entry, paths[10].toStdString());
}

// Whoever shows a document learns of its changes from the document itself, and the
// document notes its files only in the recent-file list it was handed.
TEST(DocumentListeners, AreToldOfTitleModifiedStateAndPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecentFileList recent;
    // The list is declared first because the document is handed its address and must not outlive
    // it.
    CTagvaneDoc doc({&recent, nullptr});
    // The spies are attached before the document gets its title, or the first signal would be
    // missed.
    QSignalSpy titles(&doc, &CTagvaneDoc::titleChanged);
    QSignalSpy modified(&doc, &CTagvaneDoc::modifiedChanged);
    QSignalSpy paths(&doc, &CTagvaneDoc::pathChanged);
    ASSERT_TRUE(doc.OnNewDocument("Tagvn1"));
    ASSERT_EQ(titles.size(), 1);
    // Taking the entry out empties the spy, so that each later count covers just the step before
    // it.
    EXPECT_EQ(titles.takeFirst().at(0).toString(), "Tagvn1");

    int line = 0;
    int column = 0;
    // The text goes straight into the buffer with no view involved, so the change must be
    // announced by the document itself.
    ASSERT_TRUE(doc.Buffer().InsertString(nullptr, 0, 0, "<p>", line, column));
    ASSERT_EQ(modified.size(), 1);
    EXPECT_TRUE(modified.takeFirst().at(0).toBool());

    const QString path = dir.filePath("a.htm");
    ASSERT_TRUE(doc.DoSave(path));
    ASSERT_EQ(modified.size(), 1);
    EXPECT_FALSE(modified.takeFirst().at(0).toBool());
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths.takeFirst().at(0).toString(), path);
    // The last title is taken, since what matters is the one listeners end up with and not how
    // many were sent on the way.
    EXPECT_EQ(titles.takeLast().at(0).toString(), "a.htm");
    EXPECT_EQ(recent.Entries(), std::vector<std::string>{path.toStdString()});

    // A path taken back without being opened (a recovered text) is not a recent file.
    doc.SetPathName(dir.filePath("b.htm"), false);
    // Listeners still hear of the new path; the false argument merely keeps it out of the
    // recent-file list.
    EXPECT_EQ(paths.takeFirst().at(0).toString(), dir.filePath("b.htm"));
    EXPECT_EQ(recent.Entries(), std::vector<std::string>{path.toStdString()});
}

}  // namespace
