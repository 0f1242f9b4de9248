// The recovery journal: what it keeps is what the buffer held, up to the last whole record,
// whatever stopped the program and wherever a path's bytes go.
#include "files/recovery_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "files/content_hash.h"
#include "support/temp_dir_fixture.h"

namespace {

using journal_format::Contents;
using journal_format::Header;

// Random edits of every kind the buffer tells its observer of. Over a text of mixed breaks,
// deletions make lines that end in a CR alone before an empty line ending in LF.
class Editor {
public:
    Editor(CTextBuffer& buffer, unsigned seed) : buffer(buffer), rng(seed) {}

    void Step() {
        const int kind = int(rng() % 10);
        if (kind < 4) {
            Insert();
        } else if (kind < 7) {
            Delete();
        } else if (kind == 7) {
            ReplaceAll();
        } else if (kind == 8) {
            CPoint caret;
            buffer.Undo(caret);
        } else {
            CPoint caret;
            buffer.Redo(caret);
        }
    }

private:
    CPoint Anywhere() {
        const int line = int(rng() % unsigned(buffer.LineCount()));
        return CPoint(int(rng() % unsigned(buffer.LineLength(line) + 1)), line);
    }
    void Insert() {
        static const char* const kPieces[] = {"a", "<p>", "\r\n", "\n", "\r", "é", "\t", "\r\r\n"};
        std::string text;
        for (int n = int(rng() % 4) + 1; n > 0; --n) text += kPieces[rng() % 8];
        const CPoint at = Anywhere();
        int endLine = 0;
        int endChar = 0;
        buffer.InsertString(nullptr, at.y, at.x, text, endLine, endChar);
    }
    void Delete() {
        CPoint a = Anywhere();
        CPoint b = Anywhere();
        if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
        buffer.DeleteRange(nullptr, a.y, a.x, b.y, b.x);
    }
    void ReplaceAll() {
        std::vector<CPoint> at;
        for (int line = 0; line < buffer.LineCount(); ++line) {
            const std::string_view text = buffer.Line(line);
            for (std::size_t p = text.find('a'); p != std::string_view::npos;
                 p = text.find('a', p + 1))
                at.push_back(CPoint(int(p), line));
        }
        if (!at.empty()) buffer.ReplaceOccurrences(nullptr, at, 1, rng() % 2 ? "bb" : "");
    }

    CTextBuffer& buffer;
    std::mt19937 rng;
};

Header FileHeader(const std::string& path) {
    Header header;
    header.path = path;
    header.title = "page.html";
    header.file.known = true;
    return header;
}

std::string Recover(const std::string& folder, std::string_view fileBytes) {
    auto orphans = FindOrphanJournals(folder);
    if (orphans.size() != 1) return "<" + std::to_string(orphans.size()) + " journals>";
    std::string text;
    std::string error;
    if (!RecoveredText(orphans[0].contents, fileBytes, text, error)) return "<" + error + ">";
    return text;
}

class RecoveryJournalTest : public testing_host::TempDirTest {
protected:
    std::string Folder() const { return Path("journals"); }
};

TEST_F(RecoveryJournalTest, RandomEditsComeBackFromTheFileOrFromSnapshots) {
    const std::string file = "<html>\r\n<body>\n<p>a\rb\n\n</p>\r\n\r\n</body>\r";
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CTextBuffer buffer;
        buffer.LoadWholeText(nullptr, file);
        std::string error;
        auto journal =
            CRecoveryJournal::Start(Folder(), FileHeader("/x/page.html"), nullptr, error);
        ASSERT_TRUE(journal) << error;
        buffer.SetEditObserver(journal.get());
        Editor editor(buffer, seed);
        for (int step = 0; step < 200; ++step) {
            editor.Step();
            // Now and then the journal starts again from the whole text.
            if (step % 67 == 66) journal->Snapshot(JournalTextOf(buffer));
        }
        ASSERT_TRUE(journal->Flush(error)) << error;
        buffer.SetEditObserver(nullptr);
        journal.reset();  // the lock goes as the process would go
        EXPECT_EQ(Recover(Folder(), file), buffer.GetWholeText());
        for (auto& orphan : FindOrphanJournals(Folder())) RemoveJournal(orphan);
    }
}

TEST_F(RecoveryJournalTest, AJournalCutAnywhereGivesTheTextOfItsLastWholeRecord) {
    const std::string file = "one\r\ntwo\r\n";
    CTextBuffer buffer;
    buffer.LoadWholeText(nullptr, file);
    std::string error;
    auto journal = CRecoveryJournal::Start(Folder(), FileHeader("/x/a.html"), nullptr, error);
    ASSERT_TRUE(journal) << error;
    ASSERT_TRUE(journal->Flush(error)) << error;  // the files are made on its thread
    const std::size_t headerEnd = std::size_t(std::filesystem::file_size(journal->Path()));
    buffer.SetEditObserver(journal.get());
    // The text after each step, and the journal's size once it was written.
    std::vector<std::string> texts{file};
    std::vector<std::size_t> sizes;
    Editor editor(buffer, 7);
    for (int step = 0; step < 30; ++step) {
        editor.Step();
        ASSERT_TRUE(journal->Flush(error));
        texts.push_back(buffer.GetWholeText());
        sizes.push_back(std::size_t(std::filesystem::file_size(journal->Path())));
    }
    const std::string whole = Read(journal->Path());
    buffer.SetEditObserver(nullptr);
    journal->Discard();
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        Contents contents;
        const bool read = journal_format::Parse(std::string_view(whole).substr(0, cut), contents);
        // Whole records up to the cut: the last step whose journal ended before it.
        std::size_t step = 0;
        while (step < sizes.size() && sizes[step] <= cut) ++step;
        if (!read) {
            EXPECT_LT(cut, headerEnd) << "cut at " << cut;
            continue;
        }
        std::string text;
        ASSERT_TRUE(RecoveredText(contents, file, text, error)) << error;
        // A step may have written nothing (an undo with nothing to undo).
        EXPECT_EQ(text, texts[step]) << "cut at " << cut;
    }
}

// A journal on a file copies the file beside itself, so that its edits survive another
// program changing the file; a file already changed when the copy is made is not taken.
TEST_F(RecoveryJournalTest, EditsOnAFileStandOnACopyOfItOnceAnotherProgramChangesIt) {
    for (bool changedBeforeTheCopy : {false, true}) {
        SCOPED_TRACE(changedBeforeTheCopy ? "changed before the copy" : "changed after it");
        std::filesystem::remove_all(Folder());
        const std::string path = Path("page.html");
        const std::string file = "<p>one</p>\r\n<p>two</p>\r\n";
        Write(path, file);
        Header header = FileHeader(path);
        header.file.size = file.size();
        header.file.checksum = ContentHash::Of(file);
        CTextBuffer buffer;
        buffer.LoadWholeText(nullptr, file);
        if (changedBeforeTheCopy) Write(path, "theirs");
        std::string error;
        auto journal = CRecoveryJournal::Start(Folder(), header, nullptr, error);
        ASSERT_TRUE(journal) << error;
        buffer.SetEditObserver(journal.get());
        int endLine = 0;
        int endChar = 0;
        buffer.InsertString(nullptr, 1, 3, " id=x", endLine, endChar);
        ASSERT_TRUE(journal->Flush(error)) << error;
        EXPECT_EQ(journal->BaseCopyState(), changedBeforeTheCopy
                                                ? CRecoveryJournal::BaseCopy::Failed
                                                : CRecoveryJournal::BaseCopy::Made);
        Write(path, "theirs");
        buffer.SetEditObserver(nullptr);
        journal.reset();

        auto orphans = FindOrphanJournals(Folder());
        ASSERT_EQ(orphans.size(), 1u);
        if (changedBeforeTheCopy) {
            EXPECT_TRUE(orphans[0].basePath.empty());
            continue;
        }
        ASSERT_FALSE(orphans[0].basePath.empty());
        std::string text;
        ASSERT_TRUE(RecoveredText(orphans[0].contents, Read(orphans[0].basePath), text, error));
        EXPECT_EQ(text, "<p>one</p>\r\n<p> id=xtwo</p>\r\n");
        // The copy goes with its journal.
        RemoveJournal(orphans[0]);
        EXPECT_FALSE(std::filesystem::exists(orphans[0].basePath));
    }
}

TEST_F(RecoveryJournalTest, EveryByteOfAPathComesBack) {
    std::string path = "/home/me/";
    for (int c = 1; c < 256; ++c)
        if (c != '/') path += char(c);
    path += "\n/evil\r\n.html";
    Header header = FileHeader(path);
    header.title = "a\nb";
    std::string error;
    const JournalText empty;
    auto journal = CRecoveryJournal::Start(Folder(), header, &empty, error);
    ASSERT_TRUE(journal) << error;
    journal.reset();
    auto orphans = FindOrphanJournals(Folder());
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].contents.header.path, path);
    EXPECT_EQ(orphans[0].contents.header.title, "a\nb");
}

TEST_F(RecoveryJournalTest, AJournalInUseIsNotAnOrphanAndADiscardedOneIsGone) {
    std::string error;
    const JournalText text{"kept", {}};
    auto live = CRecoveryJournal::Start(Folder(), FileHeader(""), &text, error);
    ASSERT_TRUE(live) << error;
    ASSERT_TRUE(live->Flush(error)) << error;
    EXPECT_TRUE(FindOrphanJournals(Folder()).empty());
    live->Discard();
    EXPECT_TRUE(FindOrphanJournals(Folder()).empty());
    live.reset();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 0);
}

TEST_F(RecoveryJournalTest, AKilledWriterLeavesEveryEditItSynced) {
    const std::string file = "<p>start</p>\n";
    // The texts the child goes through, made the same way here.
    std::vector<std::string> texts{file};
    {
        CTextBuffer model;
        model.LoadWholeText(nullptr, file);
        Editor editor(model, 11);
        for (int step = 0; step < 60; ++step) {
            editor.Step();
            texts.push_back(model.GetWholeText());
        }
    }
    for (int killAfter : {0, 1, 5, 17, 42, 59}) {
        SCOPED_TRACE("killed after step " + std::to_string(killAfter));
        std::filesystem::remove_all(Folder());
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(report[0]);
            CTextBuffer buffer;
            buffer.LoadWholeText(nullptr, file);
            std::string err;
            auto journal = CRecoveryJournal::Start(Folder(), FileHeader("/x/k.html"), nullptr, err);
            if (!journal) ::_exit(3);
            buffer.SetEditObserver(journal.get());
            const char started = 0;
            if (::write(report[1], &started, 1) != 1) ::_exit(5);
            Editor editor(buffer, 11);
            for (int step = 1; step <= 60; ++step) {
                editor.Step();
                // Half the steps wait for the disk, the others are still queued when killed.
                if (step % 2 == 0 && !journal->Flush(err)) ::_exit(4);
                const char done = char(step);
                if (::write(report[1], &done, 1) != 1) ::_exit(5);
            }
            for (;;) ::pause();
        }
        ::close(report[1]);
        int seen = -1;
        char step = 0;
        while (seen < killAfter && ::read(report[0], &step, 1) == 1) seen = step;
        ASSERT_EQ(seen, killAfter);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(report[0]);
        // Whatever was last synced: at least the last even step reported, perhaps more.
        const std::string text = Recover(Folder(), file);
        // Before the first step it waited for, the journal may not have been made at all.
        if (seen < 2 && text == "<0 journals>") continue;
        int found = -1;
        for (int i = seen - seen % 2; i < int(texts.size()) && found < 0; ++i)
            if (texts[std::size_t(i)] == text) found = i;
        EXPECT_GE(found, 0) << text;
    }
}

TEST_F(RecoveryJournalTest, AFullDiskIsToldAndASnapshotTriesAgain) {
    const testing_host::ChildResult result = testing_host::RunInChild([&](std::string& out) {
        ::signal(SIGXFSZ, SIG_IGN);
        std::string error;
        const JournalText start{"x", {}};
        std::string told;
        CRecoveryJournal::Options options;
        options.changed = [&](const std::string& why) { told += why.empty() ? "again;" : "told;"; };
        auto journal = CRecoveryJournal::Start(Folder(), FileHeader(""), &start, error, options);
        if (!journal) {
            out = error;
            return;
        }
        // The journal's file may not grow past 64 KiB.
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CTextBuffer buffer;
        buffer.InitEmpty();
        buffer.SetEditObserver(journal.get());
        int endLine = 0;
        int endChar = 0;
        buffer.InsertString(nullptr, 0, 0, std::string(100 * 1024, 'z'), endLine, endChar);
        out += journal->Flush(error) ? "kept;" : "failed;";
        out += journal->Failed() ? "failed;" : "ok;";
        out += told;
        // Room again: a snapshot of the text as it is now brings the journal back.
        buffer.ApplyDelete(nullptr, 0, 10, 0, endChar);
        journal->Snapshot(JournalTextOf(buffer));
        out += journal->Flush(error) ? "kept;" : "failed;";
        out += told;
    });
    EXPECT_EQ(result.output, "failed;failed;told;kept;told;again;");
}

}  // namespace
