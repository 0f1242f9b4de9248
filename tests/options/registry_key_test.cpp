/*
 * These tests run a CRegistryKey over an in-memory profile and compare what the key reports with
 * what the profile holds. A key is opened by a full path, and a path below the home is turned into
 * the profile section that later reads and writes go to. Values put straight into the profile must
 * be readable through the key, and values written through the key must turn up in the profile.
 * Root, lazy-write mode and open path are state kept in the key, so the order of the calls matters
 * in several tests.
 */
#include "options/registry_key.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_profile.h"

namespace {
constexpr const char* kHome = "Software\\Marrowick\\Tagvane";
constexpr const char* kSettingsPath = "Software\\Marrowick\\Tagvane\\Syntax Coloring";

class CountingProfile : public MemoryProfile {
public:
    // Counts the calls, which lets a test tell exactly when the key asks for a flush.
    void Flush() override { ++flushes; }
    int flushes = 0;
};

class RegistryKeyTest : public testing::Test {
protected:
    std::vector<std::uint8_t> StoredBinary(const std::string& section, const std::string& name) {
        std::vector<std::uint8_t> out;
        profile.GetBinary(section, name, out);
        return out;
    }

    CountingProfile profile;
    // The key holds a pointer to the profile, so the profile is declared first: it is then built
    // before the key and destroyed after it.
    CRegistryKey key{&profile, kHome};
};

TEST_F(RegistryKeyTest, SetRootKeyAcceptsOnlyThePredefinedRoots) {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_USER}) {
        EXPECT_TRUE(key.SetRootKey(root)) << std::hex << root;
        EXPECT_EQ(key.RootKey(), root);
    }
    key.SetRootKey(HKEY_USERS);
    // The last two values follow directly on HKEY_USERS (0x80000003), so a range check with a
    // loose upper bound fails here.
    for (HKEY other : {HKEY(0), HKEY(0x7FFFFFFF), HKEY(0x80000004), HKEY(0x80000005)}) {
        EXPECT_FALSE(key.SetRootKey(other)) << std::hex << other;
        EXPECT_EQ(key.RootKey(), HKEY_USERS);
    }
}

TEST_F(RegistryKeyTest, PathsMapBelowTheHomeOnly) {
    struct Case {
        HKEY root;
        const char* path;
        const char* section;  // null: no store there
    };
    // A path maps only if it is the home itself or continues it after a backslash, compared
    // without regard to case. "Tagvane\\Editor\\Find" gives "Editor\\Find", but "TagvaneX" merely
    // shares the letters and has no section.
    const Case cases[] = {
        {HKEY_CURRENT_USER, kHome, ""},
        {HKEY_CURRENT_USER, kSettingsPath, "Syntax Coloring"},
        {HKEY_CURRENT_USER, "SOFTWARE\\marrowick\\TAGVANE\\Editor\\Find", "Editor\\Find"},
        {HKEY_LOCAL_MACHINE, kSettingsPath, nullptr},
        {HKEY_CLASSES_ROOT, "htmlfile\\shell\\Edit with Tagvane", nullptr},
        {HKEY_CURRENT_USER, "Software\\Marrowick\\TagvaneX", nullptr},
        {HKEY_CURRENT_USER, "Software\\Marrowick", nullptr},
        {HKEY_CURRENT_USER, "Software\\Other\\Tagvane\\Syntax Coloring", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CRegistryKey k(&profile, kHome);
        k.SetRootKey(c.root);
        // WriteBinary takes no length and stores 60 bytes, so the buffer must be at least that
        // long.
        std::array<std::uint8_t, 60> font{};
        font[0] = 7;
        bool opened = k.Open(c.path, true);
        EXPECT_EQ(opened, c.section != nullptr);
        if (!opened) {
            // After a failed open the key has no path, and each read or write must report failure
            // instead of landing in some other section.
            EXPECT_EQ(k.KeyPath(), "");
            EXPECT_FALSE(k.WriteBinary("Font", font.data()));
            EXPECT_FALSE(k.WriteString("Name", "x"));
            EXPECT_FALSE(k.ReadBinary("Font", font.data()));
            continue;
        }
        EXPECT_EQ(k.KeyPath(), c.path);
        EXPECT_TRUE(k.WriteString("Name", "text"));
        EXPECT_EQ(profile.GetString(c.section, "Name", ""), "text");
        EXPECT_TRUE(k.WriteBinary("Font", font.data()));
        EXPECT_EQ(StoredBinary(c.section, "Font").size(), 60u);
    }
}

TEST_F(RegistryKeyTest, OpenWithoutCreateNeedsAnExistingSection) {
    EXPECT_FALSE(key.Open(kSettingsPath, false));
    EXPECT_EQ(key.LastError(), CRegistryKey::kErrorFileNotFound);
    EXPECT_EQ(key.KeyPath(), "");

    EXPECT_TRUE(key.Open(kSettingsPath, true));
    EXPECT_EQ(key.KeyPath(), kSettingsPath);
    // Creating writes nothing: the section appears with its first value.
    EXPECT_TRUE(profile.values.empty());

    // A value in the subsection "Syntax Coloring\\3" is enough to make its parent count as
    // existing.
    profile.WriteInt("Syntax Coloring\\3", "Color", 1);
    EXPECT_TRUE(key.Open(kSettingsPath, false));
    EXPECT_EQ(key.LastError(), CRegistryKey::kErrorSuccess);

    // An empty path opens even without create, so an empty KeyPath alone does not mean that the
    // open failed.
    EXPECT_TRUE(key.Open("", false));
    EXPECT_EQ(key.KeyPath(), "");
}

TEST_F(RegistryKeyTest, ReadBinaryTakesAtMostSixtyBytes) {
    ASSERT_TRUE(key.Open(kSettingsPath, true));
    // The fill value shows which bytes a read has touched.
    std::array<std::uint8_t, 60> buffer;
    buffer.fill(0xAA);

    EXPECT_FALSE(key.ReadBinary("Font", buffer.data()));  // missing

    std::size_t length = 99;
    EXPECT_FALSE(key.ReadBinary("Font", buffer.data(), &length));
    EXPECT_EQ(length, 99u);  // nothing found, nothing told

    // One byte over the limit: the read is refused as a whole, not cut to 60.
    std::vector<std::uint8_t> tooLong(61, 0x11);
    profile.WriteBinary("Syntax Coloring", "Font", tooLong.data(), tooLong.size());
    EXPECT_FALSE(key.ReadBinary("Font", buffer.data(), &length));
    EXPECT_EQ(length, 61u);  // found, though not read
    for (std::uint8_t b : buffer) ASSERT_EQ(b, 0xAA);

    // Only the 40 stored bytes are copied; the last 20 of the buffer keep 0xAA.
    std::vector<std::uint8_t> shorter(40, 0x22);
    profile.WriteBinary("Syntax Coloring", "Font", shorter.data(), shorter.size());
    EXPECT_TRUE(key.ReadBinary("Font", buffer.data(), &length));
    EXPECT_EQ(length, 40u);
    for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], i < 40 ? 0x22 : 0xAA) << i;

    std::array<std::uint8_t, 60> written;
    for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i);
    EXPECT_TRUE(key.WriteBinary("Font", written.data()));
    EXPECT_TRUE(key.ReadBinary("Font", buffer.data()));
    EXPECT_EQ(buffer, written);
}

TEST_F(RegistryKeyTest, WriteStringRefusesTextsOverTwoHundredFiftyFourCharacters) {
    ASSERT_TRUE(key.Open(kSettingsPath, true));
    EXPECT_FALSE(key.WriteString("Text", std::string(255, 'x')));
    EXPECT_TRUE(profile.values.empty());
    EXPECT_TRUE(key.WriteString("Text", std::string(254, 'y')));
    EXPECT_EQ(profile.GetString("Syntax Coloring", "Text", ""), std::string(254, 'y'));
}

TEST_F(RegistryKeyTest, FlushesOnlyWhenLazyWriteIsOff) {
    std::array<std::uint8_t, 60> buffer{};
    ASSERT_TRUE(key.Open(kSettingsPath, true));
    key.WriteBinary("Font", buffer.data());
    key.WriteString("Text", "a");
    EXPECT_EQ(profile.flushes, 0);

    key.SetLazyWrite(false);
    ASSERT_TRUE(key.Open(kSettingsPath, true));
    key.WriteBinary("Font", buffer.data());
    key.WriteString("Text", "a");
    // One successful open and two writes account for the three flushes.
    EXPECT_EQ(profile.flushes, 3);
    key.Open("Software\\Elsewhere", true);  // failed opens flush nothing
    EXPECT_EQ(profile.flushes, 3);
}

TEST_F(RegistryKeyTest, CloseRestoresTheInitialState) {
    key.SetRootKey(HKEY_USERS);
    key.SetLazyWrite(false);
    // The key opens only below HKEY_CURRENT_USER, so the root is switched back for Open and
    // changed again afterwards, to give Close something to restore.
    key.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.Open(kSettingsPath, true));
    key.SetRootKey(HKEY_USERS);
    key.Close();
    EXPECT_EQ(key.KeyPath(), "");
    EXPECT_EQ(key.RootKey(), HKEY_CURRENT_USER);
    EXPECT_TRUE(key.LazyWrite());
}
}  // namespace
