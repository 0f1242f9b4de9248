// The recent-file list of two instances: what one wrote, the other merges in.
#include "app/recent_file_list.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "platform/memory_profile.h"
#include "platform/qt/qsettings_profile.h"

namespace {
using Paths = std::vector<std::string>;

// Leaves values beyond the given paths as they were, so a caller storing a shorter list has to
// clear the profile first.
void Store(Profile& profile, const Paths& paths) {
    for (std::size_t i = 0; i < paths.size(); ++i)
        profile.WriteString("Recent File List", "File" + std::to_string(i + 1), paths[i]);
}

Paths Stored(Profile& profile) {
    RecentFileList list;
    list.ReadList(profile);
    return list.Entries();
}

Paths Numbered(const char* stem, int count) {
    Paths paths;
    for (int i = 0; i < count; ++i) paths.push_back(stem + std::to_string(i));
    return paths;
}

// Each case plays out a run that overlaps another: read the list, change it, let the file's
// contents be replaced, then write. WriteList has to merge the file's present entries with what
// this list did since ReadList.
TEST(RecentFileListMergeTest, OwnAdditionsThenTheFilesEntriesThenTheRestOfOurs) {
    struct Case {
        const char* name;
        Paths atStart;                              // what the file held when the list was read
        std::function<void(RecentFileList&)> here;  // what this instance did
        Paths meanwhile;                            // what another instance left in the file
        Paths written;
    };
    const Case cases[] = {
        {"the other's additions stay after ours",
         {"/o1", "/o2"},
         [](RecentFileList& l) { l.Add("/mine"); },
         {"/theirs", "/o1", "/o2"},
         {"/mine", "/theirs", "/o1", "/o2"}},
        {"reopening counts as an addition, in our order",
         {"/o1", "/o2", "/o3"},
         [](RecentFileList& l) {
             // The later addition goes first, so /o3 leads /a, and the file's own /o3 is not
             // repeated further down.
             l.Add("/a");
             l.Add("/o3");
         },
         {"/x", "/o1", "/o2", "/o3"},
         {"/o3", "/a", "/x", "/o1", "/o2"}},
        {"what we removed stays removed",
         {"/o1", "/o2"},
         [](RecentFileList& l) { l.Remove(1); },
         {"/x", "/o1", "/o2"},
         {"/x", "/o1"}},
        {"entries the other dropped come back after the file's",
         {"/o1", "/o2", "/o3"},
         [](RecentFileList&) {},
         {"/x", "/o1"},
         {"/x", "/o1", "/o2", "/o3"}},
        {"ten at most, ours first",
         {},
         [](RecentFileList& l) { l.Add("/mine"); },
         Numbered("/y", 10),
         [] {
             // /mine and ten others make eleven, so the last, /y9, is dropped.
             Paths p{"/mine"};
             for (const std::string& y : Numbered("/y", 9)) p.push_back(y);
             return p;
         }()},
        {"a shorter list empties the values beyond",
         {"/o1", "/o2", "/o3"},
         [](RecentFileList& l) {
             // The higher index goes first: after Remove(1), /o3 would have moved to index 1 and
             // Remove(2) would miss it.
             l.Remove(2);
             l.Remove(1);
         },
         {"/o1", "/o2", "/o3"},
         {"/o1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryProfile profile;
        Store(profile, c.atStart);
        RecentFileList list;
        list.ReadList(profile);
        c.here(list);
        // Otherwise old values would outlast a shorter list: with /x and /o1 stored over three
        // entries, /o3 would still stand in File3.
        profile.values.clear();
        Store(profile, c.meanwhile);
        list.WriteList(profile);
        // Read back from all ten values, so one left over beyond the list would show.
        EXPECT_EQ(Stored(profile), c.written);
    }
}

TEST(RecentFileListMergeTest, TwoInstancesOnOneFileKeepBothTheirFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("Tagvane.conf");
    {
        // The scope ends this profile before the two instances open theirs.
        QSettingsProfile seed(file);
        Store(seed, {"/old"});
    }

    QSettingsProfile firstProfile(file), secondProfile(file);
    RecentFileList first, second;
    first.ReadList(firstProfile);
    second.ReadList(secondProfile);
    first.Add("/first");
    second.Add("/second");
    // The first to exit, then the second, each as the application exits.
    firstProfile.Update([&](Profile& current) { first.WriteList(current); });
    // The second instance has read only /old, but the file now holds /first and /old. Writing its
    // own list as it stood would lose /first; merging gives /second, /first, /old.
    secondProfile.Update([&](Profile& current) { second.WriteList(current); });
    EXPECT_EQ(firstProfile.FlushError(), "");
    EXPECT_EQ(secondProfile.FlushError(), "");

    QSettingsProfile read(file);
    EXPECT_EQ(Stored(read), (Paths{"/second", "/first", "/old"}));
}

TEST(RecentFileListTest, MostRecentFirstWithoutRepeatsAndAtMostTenEntries) {
    RecentFileList list;
    for (int i = 0; i < 12; ++i) list.Add("/f" + std::to_string(i));
    // Twelve additions leave /f11 down to /f2. Adding /f5 again moves it to the front and pushes
    // nothing out, so /f2 is still last.
    list.Add("/f5");
    ASSERT_EQ(list.Entries().size(), 10u);
    EXPECT_EQ(list.Entries()[0], "/f5");
    EXPECT_EQ(list.Entries()[1], "/f11");
    EXPECT_EQ(list.Entries()[9], "/f2");

    MemoryProfile profile;
    list.WriteList(profile);
    EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), "/f5");
    EXPECT_EQ(profile.GetString("Recent File List", "File10", ""), "/f2");
    list.Remove(0);
    // An index past the end changes nothing, so nine entries are left.
    list.Remove(42);
    list.WriteList(profile);
    // File10 held /f2 until now. The default differs from the expected text, so this shows the
    // value was written empty and not just removed.
    EXPECT_EQ(profile.GetString("Recent File List", "File10", "gone"), "");

    RecentFileList read;
    read.ReadList(profile);
    EXPECT_EQ(read.Entries(), list.Entries());

    // Qt menus take & as the mark of an access key, so one in a path is doubled. The tenth entry
    // is numbered 10, with 0 as its key.
    EXPECT_EQ(RecentFileList::MenuText(0, "/a&b.html"), "&1 /a&&b.html");
    EXPECT_EQ(RecentFileList::MenuText(9, "/x"), "1&0 /x");
}
}  // namespace
