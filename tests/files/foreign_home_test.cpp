// Journals, records of rewrites, backup copies, preview files and their notes are never
// written through a link another user planted, nor in a folder another user could change:
// what the link leads to is left as it was, and the writer says why it wrote nothing.
#include "support/foreign_home.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "files/document_save.h"
#include "files/interrupted_rewrite.h"
#include "files/preview_file.h"
#include "files/recovery_journal.h"
#include "support/temp_dir_fixture.h"

namespace {

using testing_host::ForeignHome;
using testing_host::Planter;

// A writer of the program's own files, the link planted where it writes, and what it does.
struct Writer {
    const char* name;
    const char* link;  // below the home
    bool toSecret;     // the link names the secret itself, not its folder
    // A file of theirs beside the secret that the writer would take for one of its own.
    const char* bait;
    const char* baitBytes;
    // Writes; returns what the writer said about it, or nothing when it says nothing.
    std::function<std::optional<std::string>(const ForeignHome& home, const std::string& dir)>
        write;
};

// A file with a second name: its save must rewrite it in place, with a copy and a record.
std::string HardLinkedFile(const std::string& dir) {
    const std::string path = dir + "/page.html";
    testing_host::PutBytes(path, "old");
    ::link(path.c_str(), (dir + "/other.html").c_str());
    return path;
}

std::optional<std::string> SaveInPlace(const std::string& dir, SaveOptions options) {
    std::string error;
    const std::string path = HardLinkedFile(dir);
    if (SaveDocumentBytes(path, "new", error, options) == SaveStatus::Saved) return "saved";
    if (testing_host::ReadBytes(path) != "old") return "changed the file";
    return error;
}

const Writer kWriters[] = {
    // Finding their journal would make its lock beside it.
    {"Journal", "state/tagvane/journals", false, "1-2-3-abcd.journal", "TVJ",
     [](const ForeignHome&, const std::string&) -> std::optional<std::string> {
         if (!FindOrphanJournals(JournalFolder()).empty()) return "found their journal";
         std::string error;
         const JournalText text{"typed", {}};
         auto journal = CRecoveryJournal::Start(JournalFolder(), {}, &text, error);
         if (!journal) return error;
         return journal->Flush(error) ? "kept" : error;
     }},
    // Not a record: one of ours would be removed as damaged.
    {"RewriteRecord", "state/tagvane/rewrites", false, "0123456789abcdef.x.rewrite", "damaged",
     [](const ForeignHome&, const std::string& dir) -> std::optional<std::string> {
         if (!RecoverInterruptedRewrites(DefaultRewriteStateFolder()).empty())
             return "recovered their record";
         SaveOptions options;
         options.backupFolder = dir + "/backup";
         return SaveInPlace(dir, options);
     }},
    {"BackupCopy", "cache/tagvane", false, nullptr, nullptr,
     [](const ForeignHome&, const std::string& dir) -> std::optional<std::string> {
         SaveOptions options;
         options.stateFolder = dir + "/state";
         return SaveInPlace(dir, options);
     }},
    {"PreviewFile", "site/TVP1.htm", true, nullptr, nullptr,
     [](const ForeignHome& home, const std::string&) -> std::optional<std::string> {
         // Beside their document: they could swap the file we made for another name of
         // the secret between two refreshes.
         const std::string site = home.Home() + "/site";
         if (WritePreviewFile(site + "/TVP1.htm", "preview") != PreviewWrite::CannotOpen)
             return "wrote through the link";
         const std::string made = CreatePreviewFile(site, 1);
         if (made.empty()) return std::nullopt;
         if (WritePreviewFile(made, "preview") != PreviewWrite::Written)
             return "could not write its own file " + made;
         ::unlink(made.c_str());
         ::link(home.Secret().c_str(), made.c_str());
         WritePreviewFile(made, "preview");
         return std::nullopt;
     }},
    // The note of a run long gone, which would be removed.
    {"PreviewNotes", "run/tagvane", false, "999999999.previews", "/nowhere/TVP1.htm\n",
     [](const ForeignHome& home, const std::string& dir) -> std::optional<std::string> {
         RemoveStalePreviewFiles(home.Home() + "/run/tagvane", {});
         PreviewLedger notes(home.Home() + "/run/tagvane");
         notes.Add(dir + "/TVP1.htm");
         return std::nullopt;
     }},
};

class ForeignHomeTest : public testing_host::TempDirTest,
                        public testing::WithParamInterface<std::tuple<Planter, const Writer*>> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (auto& [name, old] : saved) {
            if (const char* value = std::getenv(name)) old = value;
        }
    }
    void TearDown() override {
        for (const auto& [name, old] : saved) {
            if (old)
                ::setenv(name, old->c_str(), 1);
            else
                ::unsetenv(name);
        }
        TempDirTest::TearDown();
    }
    std::pair<const char*, std::optional<std::string>> saved[3] = {
        {"XDG_STATE_HOME", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt}, {"HOME", std::nullopt}};
};

TEST_P(ForeignHomeTest, NothingIsWrittenThroughAPlantedLink) {
    const auto [planter, writer] = GetParam();
    if (NeedsRoot(planter) && ::geteuid() != 0)
        GTEST_SKIP() << "giving a home to another user needs root";
    ForeignHome home(dir / "user", planter);
    home.Plant(writer->link, writer->toSecret ? home.Secret() : home.Victim());
    if (writer->bait) home.Put(writer->bait, writer->baitBytes);
    home.Hand();
    ::setenv("HOME", home.Home().c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home.Home() + "/state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home.Home() + "/cache").c_str(), 1);
    const auto before = home.VictimState();

    const std::optional<std::string> said = writer->write(home, dir.string());
    EXPECT_EQ(home.VictimState(), before);
    if (said) {
        EXPECT_NE(said->find(home.Reason()), std::string::npos) << *said;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ForeignHomeTest,
                         testing::Combine(testing::Values(Planter::TheirHome, Planter::TheirLinks,
                                                          Planter::OpenHome),
                                          testing::ValuesIn([] {
                                              std::vector<const Writer*> writers;
                                              for (const Writer& w : kWriters)
                                                  writers.push_back(&w);
                                              return writers;
                                          }())),
                         [](const auto& info) {
                             return std::string(NameOf(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param)->name;
                         });

}  // namespace
