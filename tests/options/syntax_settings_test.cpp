#include "options/syntax_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "options/tag_list.h"
#include "platform/memory_profile.h"
#include "platform/system_colors.h"

namespace {
constexpr COLORREF kWindow = 0x102030;
constexpr COLORREF kWindowText = 0xA0B0C0;
constexpr COLORREF kScrollBar = 0x445566;

// Desktop colours unlike any fixed default, so a slot that takes the wrong one shows.
class SyntaxSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        SetSysColorProvider([](int index) -> COLORREF {
            switch (index) {
                case COLOR_WINDOW:
                    return kWindow;
                case COLOR_WINDOWTEXT:
                    return kWindowText;
                case COLOR_SCROLLBAR:
                    return kScrollBar;
                default:
                    return 0;
            }
        });
    }
    void TearDown() override { SetSysColorProvider(nullptr); }

    MemoryProfile profile;
};

struct SlotDefaults {
    COLORREF text;
    COLORREF back;
};

const SlotDefaults kFirstRun[kColorIndexCount] = {
    {kWindow, kWindow},   {kWindow, kWindow},   {kWindowText, kWindow}, {kScrollBar, kScrollBar},
    {0x000000, 0x000000}, {0xFFFFFF, 0x000000}, {0xFF0000, kWindow},    {0x008000, kWindow},
    {0x808080, kWindow},  {0x000080, kWindow},  {0x000000, 0x00FFFF},   {0x0000FF, kWindow},
    {0x0000FF, kWindow},  {0x0000FF, kWindow},  {0x0000FF, kWindow},    {0x0000FF, kWindow},
    {0x0000FF, kWindow},  {0xFF00FF, kWindow},
};

void ExpectDefaultFont(const LOGFONTA& font) {
    LOGFONTA expected;
    std::memset(&expected, 0, sizeof expected);
    expected.lfWeight = 400;
    std::memcpy(expected.lfFaceName, "Courier New", 11);
    EXPECT_EQ(std::memcmp(&font, &expected, sizeof font), 0);
}

TEST_F(SyntaxSettingsTest, ResetColorsSetsEverySlotAndClearsStyles) {
    std::map<int, COLORREF> text{{5, 0x123456}, {40, 0x777777}};
    std::map<int, COLORREF> back{{5, 0x654321}, {40, 0x888888}};
    std::set<int> bold{2, 6}, italic{7};
    SyntaxSettings::ResetColors(text, back, bold, italic);

    EXPECT_TRUE(bold.empty());
    EXPECT_TRUE(italic.empty());
    for (int i = 0; i < kColorIndexCount; ++i) {
        EXPECT_EQ(text[i], kFirstRun[i].text) << "slot " << i;
        EXPECT_EQ(back[i], kFirstRun[i].back) << "slot " << i;
    }
    // Entries beyond the slots are left alone.
    EXPECT_EQ(text[40], 0x777777u);
    EXPECT_EQ(back[40], 0x888888u);
}

TEST_F(SyntaxSettingsTest, ResetFontClearsEverythingButWeightAndFace) {
    LOGFONTA font;
    std::memset(&font, 0xFF, sizeof font);
    SyntaxSettings::ResetFont(font);
    ExpectDefaultFont(font);
}

TEST_F(SyntaxSettingsTest, FirstRunStoresDefaultsAndReadsThemBack) {
    SyntaxSettings settings;
    settings.InitializeFromStore(profile, "Marrowick");

    EXPECT_EQ(settings.registryPath, "Software\\Marrowick\\Tagvane\\Syntax Coloring");
    EXPECT_EQ(settings.registry.KeyPath(), settings.registryPath);
    EXPECT_EQ(settings.registry.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(profile.GetInt("Syntax Coloring", "Initialized", 0), 1);

    std::set<std::string> defaultTags;
    SyntaxSettings::ResetTags(defaultTags);
    EXPECT_EQ(settings.tagNames, defaultTags);
    ASSERT_EQ(settings.textColors.size(), 18u);
    ASSERT_EQ(settings.backColors.size(), 18u);
    ASSERT_EQ(settings.displayNames.size(), 18u);
    for (int i = 0; i < kColorIndexCount; ++i) {
        EXPECT_EQ(settings.textColors[i], kFirstRun[i].text) << "slot " << i;
        EXPECT_EQ(settings.backColors[i], kFirstRun[i].back) << "slot " << i;
    }
    EXPECT_TRUE(settings.boldIndices.empty());
    EXPECT_TRUE(settings.italicIndices.empty());
    ExpectDefaultFont(settings.editorFont);

    // The desktop colours were frozen: a later theme does not reach the stored values.
    SetSysColorProvider([](int) -> COLORREF { return 0x0A0A0A; });
    SyntaxSettings again;
    again.InitializeFromStore(profile, "Marrowick");
    EXPECT_EQ(again.textColors, settings.textColors);
    EXPECT_EQ(again.backColors, settings.backColors);
}

TEST_F(SyntaxSettingsTest, LoadFallsBackToBlackOnWhitePlain) {
    profile.WriteInt("Syntax Coloring\\4", "Color", 0x123456);
    profile.WriteInt("Syntax Coloring\\5", "BkColor", 0x654321);
    profile.WriteInt("Syntax Coloring\\6", "Bold", 1);
    profile.WriteInt("Syntax Coloring\\7", "Italic", 5);
    profile.WriteInt("Syntax Coloring\\8", "Bold", 0);

    SyntaxSettings settings;
    settings.SetProfile(&profile);
    settings.OpenRegistryKey("Marrowick");
    settings.editorFont.lfHeight = -13;  // no "Font" stored: kept as it is
    settings.textColors[2] = 0x111111;   // loading adds, never replaces
    settings.Load();

    EXPECT_TRUE(settings.tagNames.empty());
    for (int i = 0; i < kColorIndexCount; ++i) {
        SCOPED_TRACE(i);
        COLORREF text = i == 4 ? 0x123456 : i == 2 ? 0x111111 : 0;
        EXPECT_EQ(settings.textColors.at(i), text);
        EXPECT_EQ(settings.backColors.at(i), i == 5 ? 0x654321u : 0xFFFFFFu);
        EXPECT_EQ(settings.IsBold(i), i == 6);
        EXPECT_EQ(settings.IsItalic(i), i == 7);
    }
    EXPECT_EQ(settings.editorFont.lfHeight, -13);
    EXPECT_EQ(settings.editorFont.lfWeight, 0);

    EXPECT_EQ(settings.displayNames.at(0), "White Space");
    EXPECT_EQ(settings.displayNames.at(4), "Selected Background");
    EXPECT_EQ(settings.displayNames.at(11), "Error background");
    EXPECT_EQ(settings.displayNames.at(15), "Breakpoint Background");
    EXPECT_EQ(settings.displayNames.at(17), "Tag parameter");
}

TEST_F(SyntaxSettingsTest, SaveAndLoadRoundTrip) {
    SyntaxSettings saved;
    saved.SetProfile(&profile);
    saved.OpenRegistryKey("Marrowick");
    saved.SetDefaults();
    saved.tagNames = {"P", "\xC9T\xC9", "A"};
    saved.boldIndices = {6, 17};
    saved.italicIndices = {7};
    saved.textColors[9] = 0x00ABCDEF;
    saved.backColors[10] = 0x00FEDCBA;
    saved.editorFont.lfHeight = -16;
    saved.editorFont.lfItalic = 1;
    std::strcpy(saved.editorFont.lfFaceName, "Liberation Mono");
    saved.Save();

    EXPECT_EQ(profile.GetString("Syntax Coloring", "Tags", ""), "A,P,\xC9T\xC9,");

    SyntaxSettings loaded;
    loaded.SetProfile(&profile);
    loaded.OpenRegistryKey("Marrowick");
    loaded.Load();
    EXPECT_EQ(loaded.tagNames, saved.tagNames);
    EXPECT_EQ(loaded.boldIndices, saved.boldIndices);
    EXPECT_EQ(loaded.italicIndices, saved.italicIndices);
    EXPECT_EQ(loaded.textColors, saved.textColors);
    EXPECT_EQ(loaded.backColors, saved.backColors);
    EXPECT_EQ(std::memcmp(&loaded.editorFont, &saved.editorFont, sizeof(LOGFONTA)), 0);
}

TEST_F(SyntaxSettingsTest, IsTagUpperCasesTheGivenCharacters) {
    SyntaxSettings settings;
    SyntaxSettings::ResetTags(settings.tagNames);
    struct Case {
        const char* text;
        int length;
        bool expected;
    };
    const Case cases[] = {
        {"td", 2, true},  {"Td", 2, true},    {"TD", 2, true},   {"TDX", 3, false}, {"T", 1, false},
        {"TDX", 2, true}, {"bodyx", 4, true}, {"td", -1, false}, {"", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings.IsTag(c.text, c.length), c.expected) << c.text << " " << c.length;
}

TEST_F(SyntaxSettingsTest, QueriesOfMissingSlotsAnswerWithDesktopColoursAndInsertNothing) {
    SyntaxSettings settings;
    settings.textColors[CI_TAG] = 0xFF0000;
    settings.backColors[CI_TAG] = 0x00FF00;
    settings.boldIndices.insert(CI_TAG);
    EXPECT_EQ(settings.GetTextColor(CI_TAG), 0xFF0000u);
    EXPECT_EQ(settings.GetBackColor(CI_TAG), 0x00FF00u);
    EXPECT_EQ(settings.GetTextColor(CI_COMMENT), kWindowText);
    EXPECT_EQ(settings.GetBackColor(CI_COMMENT), kWindow);
    EXPECT_EQ(settings.textColors.size(), 1u);
    EXPECT_EQ(settings.backColors.size(), 1u);
    EXPECT_TRUE(settings.IsBold(CI_TAG));
    EXPECT_FALSE(settings.IsItalic(CI_TAG));
}
}  // namespace
