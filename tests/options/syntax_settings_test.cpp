/*
 * Runs SyntaxSettings against an in-memory profile and checks how colours, styles, font, tag list
 * and editing switches get their defaults, are loaded, repaired, saved and announced. The fixture
 * swaps the desktop's colours for fixed ones before a test and drops them afterwards. Most tests
 * put values into a MemoryProfile, run Load or InitializeFromStore and compare the public fields
 * with the expected first-run tables. An object not started by InitializeFromStore is handed its
 * profile with SetProfile before Load or Save. The listener and editing tests do without the
 * fixture and see the real colour source.
 */
#include "options/syntax_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/tag_list.h"
#include "platform/memory_profile.h"
#include "platform/system_colors.h"

namespace {
// A COLORREF holds blue, green and red from the high byte down, so this is red 0xD0, green 0xE0,
// blue 0xF0. The three channels differ in each constant, so swapped channels would show as well.
constexpr COLORREF kWindow = 0xF0E0D0;
constexpr COLORREF kWindowText = 0x302010;
constexpr COLORREF kScrollBar = 0x445566;

// A light desktop's colours unlike any fixed default, so a slot that takes the wrong one
// shows. Dark desktops are in first_run_colors_test.cpp.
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
                // A slot that asked for some other system colour gets black, which matches none of
                // the three constants.
                default:
                    return 0;
            }
        });
    }
    // The provider is set outside the fixture object, so without this call the fake colours would
    // reach whatever test runs next.
    void TearDown() override { SetSysColorProvider(nullptr); }

    // Empty at the start of each test, since gtest builds a new fixture object for each one. That
    // is what makes the first InitializeFromStore of a test a first run.
    MemoryProfile profile;
};

struct SlotDefaults {
    COLORREF text;
    COLORREF back;
};

// Indexed by slot, four entries to a row, so the second row starts at slot 4 and the last entry is
// slot 17. Entries made of the constants above follow the desktop, literals are fixed: as
// COLORREFs, slot 6 is blue (0xFF0000) and slot 11 red (0x0000FF). A slot added without an entry
// here would be expected as black on black, because missing initialisers become zero.
const SlotDefaults kFirstRun[kColorIndexCount] = {
    {kWindow, kWindow},   {kWindow, kWindow},   {kWindowText, kWindow}, {kScrollBar, kScrollBar},
    {0x000000, 0x000000}, {0xFFFFFF, 0x000000}, {0xFF0000, kWindow},    {0x008000, kWindow},
    {0x808080, kWindow},  {0x000080, kWindow},  {0x000000, 0x00FFFF},   {0x0000FF, kWindow},
    {0x0000FF, kWindow},  {0x0000FF, kWindow},  {0x0000FF, kWindow},    {0x0000FF, kWindow},
    {0x0000FF, kWindow},  {0xFF00FF, kWindow},
};

// Compares the whole record byte by byte, so a stray value in a minor field or leftover characters
// behind the face name fail too.
void ExpectDefaultFont(const LOGFONTA& font) {
    LOGFONTA expected;
    std::memset(&expected, 0, sizeof expected);
    expected.lfWeight = 400;
    // Copies the 11 letters without a NUL; the memset above has already put zeros behind them.
    std::memcpy(expected.lfFaceName, "Courier New", 11);
    EXPECT_EQ(std::memcmp(&font, &expected, sizeof font), 0);
}

TEST_F(SyntaxSettingsTest, ResetColorsSetsEverySlotAndClearsStyles) {
    // Slot 5 starts with a wrong colour to show that a reset replaces what is there, while key 40
    // lies beyond the 18 slots.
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
    // Sets every bit first, so a field that ResetFont passed over would not compare equal to zero.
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
    // The fallback 0 differs from the expected 1, so a marker that was never written fails here.
    EXPECT_EQ(profile.GetInt("Syntax Coloring", "Initialized", 0), 1);

    std::set<std::string> defaultTags;
    SyntaxSettings::ResetTags(defaultTags);
    EXPECT_EQ(settings.tagNames, defaultTags);
    // The sizes are asserted before the loop because operator[] would quietly add a missing slot
    // as 0 instead of failing.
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
    // A second object on the same profile has to take its colours from the store. Had slot 2 been
    // kept as a reference to the desktop, it would now read 0x0A0A0A instead of 0x302010.
    SyntaxSettings again;
    again.InitializeFromStore(profile, "Marrowick");
    EXPECT_EQ(again.textColors, settings.textColors);
    EXPECT_EQ(again.backColors, settings.backColors);
}

// A plain Load fills missing values with black text on white, neither bold nor italic, and not
// with the first-run colours: slot 6 reads 0 here but 0xFF0000 after a first run. Slots 4 to 8
// hold one stored value each, so a value that lands in the wrong slot or field is noticed.
TEST_F(SyntaxSettingsTest, LoadFallsBackToBlackOnWhitePlain) {
    profile.WriteInt("Syntax Coloring\\4", "Color", 0x123456);
    profile.WriteInt("Syntax Coloring\\5", "BkColor", 0x654321);
    profile.WriteInt("Syntax Coloring\\6", "Bold", 1);
    // Stored as 5 to show that a flag other than 1 still counts as set; the 0 in slot 8 counts as
    // not set.
    profile.WriteInt("Syntax Coloring\\7", "Italic", 5);
    profile.WriteInt("Syntax Coloring\\8", "Bold", 0);

    SyntaxSettings settings;
    settings.SetProfile(&profile);
    settings.OpenRegistryKey("Marrowick");
    settings.editorFont.lfHeight = -13;  // no "Font" stored: kept as it is
    settings.textColors[2] = 0x111111;   // loading adds, never replaces
    settings.Load();

    std::set<std::string> defaultTags;
    SyntaxSettings::ResetTags(defaultTags);
    EXPECT_EQ(settings.tagNames, defaultTags);  // no list stored: the default one
    for (int i = 0; i < kColorIndexCount; ++i) {
        SCOPED_TRACE(i);
        COLORREF text = i == 4 ? 0x123456 : i == 2 ? 0x111111 : 0;
        // Uses at(), which throws for a slot Load left out. operator[] would create it as 0 and so
        // pass for black.
        EXPECT_EQ(settings.textColors.at(i), text);
        EXPECT_EQ(settings.backColors.at(i), i == 5 ? 0x654321u : 0xFFFFFFu);
        EXPECT_EQ(settings.IsBold(i), i == 6);
        EXPECT_EQ(settings.IsItalic(i), i == 7);
    }
    EXPECT_EQ(settings.editorFont.lfHeight, -13);
    // Weight 0, not 400: a missing font record does not bring in the first-run font.
    EXPECT_EQ(settings.editorFont.lfWeight, 0);

    // Capitals matter in these names, as in "Error background" against "Breakpoint Background":
    // the options sheet tests find list entries by their exact text.
    EXPECT_EQ(settings.displayNames.at(0), "White Space");
    EXPECT_EQ(settings.displayNames.at(4), "Selected Background");
    EXPECT_EQ(settings.displayNames.at(11), "Error background");
    EXPECT_EQ(settings.displayNames.at(15), "Breakpoint Background");
    EXPECT_EQ(settings.displayNames.at(17), "Tag parameter");
}

// A stored value; none means the value is missing.
using Stored = std::optional<MemoryProfile::Value>;
using Bytes = std::vector<std::uint8_t>;

// A value that is present but unusable gives the slot's first-run colour, unlike a missing one,
// which gives black on white. Numbers from 0 to 0xFFFFFF are taken as they are, and 0x1000000 is
// the first one above that range.
TEST_F(SyntaxSettingsTest, ColoursThatAreNoTwentyFourBitValueGiveTheSlotsFirstRunColour) {
    struct Case {
        const char* name;
        Stored stored;
        std::optional<COLORREF> read;  // none: the slot's first-run colour
    };
    const Case cases[] = {
        {"negative", -1, {}},
        {"most negative", INT_MIN, {}},
        {"one above 24 bits", 0x1000000, {}},
        {"top byte set", 0x7F00FF00, {}},
        {"text", std::string("red"), {}},
        {"empty text", std::string(), {}},
        {"binary", Bytes{1, 2, 3}, {}},
        {"white", 0xFFFFFF, 0xFFFFFFu},
        {"black", 0, 0u},
    };
    // A desktop-coloured slot and a fixed-coloured one.
    for (int slot : {CI_NORMALTEXT, CI_TAG}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << ", " << c.name);
            // A new profile for each case, so nothing stored by the case before can be read.
            MemoryProfile stored;
            const std::string section = "Syntax Coloring\\" + std::to_string(slot);
            // Written straight into the map so that one line can put a number, text or bytes where
            // a number belongs. Each case must carry a value, since the optional is dereferenced
            // without a check.
            stored.values[{section, "Color"}] = *c.stored;
            stored.values[{section, "BkColor"}] = *c.stored;
            SyntaxSettings settings;
            settings.SetProfile(&stored);
            settings.Load();
            // The black case holds an optional 0, not an empty one, so value_or expects black
            // there and the first-run colour only where nothing was given.
            EXPECT_EQ(settings.textColors.at(slot), c.read.value_or(kFirstRun[slot].text));
            EXPECT_EQ(settings.backColors.at(slot), c.read.value_or(kFirstRun[slot].back));
        }
    }
}

// Gives the raw bytes of a usable font record, bold, italic and 16 pixels high, after damage has
// changed it; a null damage leaves it usable. The parameter is a plain function pointer, so the
// lambdas passed in cannot capture anything.
Bytes FontRecord(void (*damage)(LOGFONTA&)) {
    LOGFONTA font{};
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    std::strcpy(font.lfFaceName, "Liberation Mono");
    if (damage) damage(font);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&font);
    return Bytes(bytes, bytes + sizeof font);
}

// Cuts bytes off the end or adds zeros there. The record is 60 bytes long, so 59 and 61 each miss
// the exact size by one.
Bytes Resized(std::size_t size) {
    Bytes bytes = FontRecord(nullptr);
    bytes.resize(size);
    return bytes;
}

// A record with a wrong size or type, a bad weight or a bad face name is dropped whole in favour
// of the first-run font. A height out of range is only clamped, and the rest of the record is
// kept. Weights are taken from 0 to 1000: 1001 and -400 are refused.
TEST_F(SyntaxSettingsTest, UnusableFontRecordsGiveTheFirstRunFontAndHeightsAreClamped) {
    struct Case {
        const char* name;
        Stored stored;
        std::optional<int> height;  // the record taken with this height; none: first-run font
        // Only the weight 0 case sets another value; it shows that 0 is kept and not turned into
        // 400.
        int weight = FW_BOLD;
    };
    // The limits met here are 8 and 96 pixels, which is 6 and 72 points at 96 dpi, and the sign is
    // kept: -1 becomes -8 and 3 becomes 8. INT_MIN has no positive counterpart in an int, so its
    // clamping must not depend on negating it. Height 0 leaves the size to the system and stays 0.
    const Case cases[] = {
        {"usable", FontRecord(nullptr), -16},
        {"height -100000", FontRecord([](LOGFONTA& f) { f.lfHeight = -100000; }), -96},
        {"height 2e9", FontRecord([](LOGFONTA& f) { f.lfHeight = 2000000000; }), 96},
        {"most negative height", FontRecord([](LOGFONTA& f) { f.lfHeight = INT_MIN; }), -96},
        {"height -1", FontRecord([](LOGFONTA& f) { f.lfHeight = -1; }), -8},
        {"cell height 3", FontRecord([](LOGFONTA& f) { f.lfHeight = 3; }), 8},
        {"desktop's size", FontRecord([](LOGFONTA& f) { f.lfHeight = 0; }), 0},
        {"weight 0", FontRecord([](LOGFONTA& f) { f.lfWeight = 0; }), -16, 0},
        {"weight 1001", FontRecord([](LOGFONTA& f) { f.lfWeight = 1001; }), {}},
        {"negative weight", FontRecord([](LOGFONTA& f) { f.lfWeight = -400; }), {}},
        {"no face name", FontRecord([](LOGFONTA& f) { f.lfFaceName[0] = 0; }), {}},
        {"blank face name", FontRecord([](LOGFONTA& f) { std::strcpy(f.lfFaceName, "   "); }), {}},
        {"face name without its NUL",
         FontRecord([](LOGFONTA& f) { std::memset(f.lfFaceName, 'A', sizeof f.lfFaceName); }),
         {}},
        {"control character in the face name",
         FontRecord([](LOGFONTA& f) { f.lfFaceName[3] = 1; }),
         {}},
        {"59 bytes", Resized(59), {}},
        {"61 bytes", Resized(61), {}},
        {"no bytes", Bytes{}, {}},
        {"text", std::string("Courier New"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryProfile stored;
        stored.values[{"Syntax Coloring", "Font"}] = *c.stored;
        SyntaxSettings settings;
        settings.SetProfile(&stored);
        settings.OpenRegistryKey("Marrowick");
        settings.Load();
        if (!c.height) {
            ExpectDefaultFont(settings.editorFont);
            continue;
        }
        EXPECT_EQ(settings.editorFont.lfHeight, *c.height);
        EXPECT_EQ(settings.editorFont.lfWeight, c.weight);
        // Italic and the face name are compared as well, to show that clamping the height leaves
        // the other fields alone.
        EXPECT_EQ(settings.editorFont.lfItalic, 1);
        EXPECT_STREQ(settings.editorFont.lfFaceName, "Liberation Mono");
    }
}

TEST_F(SyntaxSettingsTest, FontHeightsAreClampedAtTheGivenResolution) {
    struct Case {
        int height;
        int dpi;
        int clamped;
    };
    // The limits are 6 and 72 points in pixels, points * dpi / 72. At 144 dpi that is 12 to 144,
    // so -1 gives -12 and -1000 gives -144; at 72 dpi it is 6 to 72. A dpi of 0 or below counts as
    // 96, so -5 at -1 dpi gives -8.
    const Case cases[] = {
        {-1, 144, -12}, {-1000, 144, -144}, {50, 72, 50}, {5, 72, 6},        {100, 72, 72},
        {-13, 0, -13},  {-5, -1, -8},       {0, 144, 0},  {INT_MAX, 96, 96},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyntaxSettings::ClampFontHeight(c.height, c.dpi), c.clamped)
            << c.height << " at " << c.dpi << " dpi";
}

TEST_F(SyntaxSettingsTest, MissingOrUnreadableTagListsGiveTheDefaultListAndAnEmptyOneStays) {
    std::set<std::string> defaults;
    SyntaxSettings::ResetTags(defaults);
    struct Case {
        const char* name;
        Stored stored;
        // An empty set is not the same as none: it expects no tags at all, where none expects the
        // default list.
        std::optional<std::set<std::string>> tags;  // none: the default list
    };
    // What decides is whether any name was found. ",,," holds text but no name and falls back to
    // the default list, a stored list of no length stays empty, and ",a,b" gives two names in
    // spite of its leading comma.
    const Case cases[] = {
        {"missing", {}, {}},
        {"a number", 5, {}},
        {"binary", Bytes{'A', ','}, {}},
        {"only empty fields", std::string(",,,"), {}},
        {"only blank fields", std::string(" ,\t, "), {}},
        {"the user's empty list", std::string(), std::set<std::string>{}},
        {"a leading empty field", std::string(",a,b"), std::set<std::string>{"A", "B"}},
        {"stored form", std::string("P,TD,"), std::set<std::string>{"P", "TD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryProfile stored;
        // For the missing case the key is left out altogether, not stored with an empty value.
        if (c.stored) stored.values[{"Syntax Coloring", "Tags"}] = *c.stored;
        SyntaxSettings settings;
        settings.SetProfile(&stored);
        settings.OpenRegistryKey("Marrowick");
        settings.Load();
        EXPECT_EQ(settings.tagNames, c.tags.value_or(defaults));
        // What was read is what goes back, so a fallback mends the file.
        settings.Save();
        // The fallback "?" tells a missing value from the empty text that JoinTagList gives for no
        // tags.
        EXPECT_EQ(stored.GetString("Syntax Coloring", "Tags", "?"),
                  JoinTagList(c.tags.value_or(defaults)));
    }
}

TEST_F(SyntaxSettingsTest, SaveAndLoadRoundTrip) {
    SyntaxSettings saved;
    saved.SetProfile(&profile);
    saved.OpenRegistryKey("Marrowick");
    // Fills all the slots first, so the maps compared at the end are complete on both sides.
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

    // The set is ordered by unsigned byte, so the name starting with 0xC9 comes after the ASCII
    // ones whatever order it was given in, and the last name has its comma too.
    EXPECT_EQ(profile.GetString("Syntax Coloring", "Tags", ""), "A,P,\xC9T\xC9,");

    SyntaxSettings loaded;
    loaded.SetProfile(&profile);
    loaded.OpenRegistryKey("Marrowick");
    loaded.Load();
    // The second object was never given defaults, so whatever equals the saved object here came
    // through the profile.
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
    // The length decides, not a NUL: "TDX" with length 2 is looked up as TD and found, while "T"
    // shows that the start of a name is not enough. Lengths 0 and -1 are no tag.
    const Case cases[] = {
        {"td", 2, true},  {"Td", 2, true},    {"TD", 2, true},   {"TDX", 3, false}, {"T", 1, false},
        {"TDX", 2, true}, {"bodyx", 4, true}, {"td", -1, false}, {"", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings.IsTag(c.text, c.length), c.expected) << c.text << " " << c.length;
}

// Asking for a missing slot must not create it. An entry of 0 made by a query would pass for a
// colour that was set, and loading keeps colours already in the map.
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
// A confirmed change tells the listeners once which parts the pages changed.
TEST(SyntaxSettingsListenersTest, AreToldWhichPartsChangedSinceTheLastTime) {
    SyntaxSettings settings;
    settings.SetDefaults();
    std::vector<unsigned> told;
    settings.AddListener([&](unsigned parts) { told.push_back(parts); });
    // Applies what the settings already hold, so no part may count as changed. The arguments are
    // the settings' own members, which the Apply methods have to cope with.
    const auto same = [&] {
        settings.ApplyColors(settings.boldIndices, settings.italicIndices, settings.textColors,
                             settings.backColors);
        settings.ApplyFont(settings.editorFont);
        settings.ApplyTags(settings.tagNames);
    };
    same();
    settings.TellListeners();
    std::set<std::string> tags = settings.tagNames;
    tags.insert("BLINK");
    settings.ApplyTags(tags);
    settings.TellListeners();
    LOGFONTA font = settings.editorFont;
    font.lfHeight = -20;
    std::set<int> bold = {7};
    // Colours and font are applied before one call of TellListeners, so both parts must arrive
    // joined in a single value.
    settings.ApplyColors(bold, settings.italicIndices, settings.textColors, settings.backColors);
    settings.ApplyFont(font);
    settings.TellListeners();
    same();
    settings.TellListeners();
    // One entry for each call of TellListeners. A call without a change still reports, with 0, and
    // the last 0 shows that parts already told are forgotten.
    const std::vector<unsigned> expected = {0, SyntaxSettings::kTagsPart,
                                            SyntaxSettings::kColorsPart | SyntaxSettings::kFontPart, 0};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(settings.tagNames.count("BLINK"), 1u);
    EXPECT_EQ(settings.editorFont.lfHeight, -20);
    EXPECT_TRUE(settings.IsBold(7));
}

// The Editing page's switches are kept as they were set; a first run has the aids that
// type off and the colouring of style and script contents on.
TEST(SyntaxSettingsEditingTest, TheSwitchesAreKeptAndOffAtTheFirstRun) {
    // Declared before the settings so that it is destroyed after them: Save takes no profile and
    // writes to the one handed over at the start.
    MemoryProfile profile;
    SyntaxSettings first;
    first.InitializeFromStore(profile, "Marrowick");
    EXPECT_EQ(first.editing, SyntaxSettings::Editing{});
    EXPECT_TRUE(first.editing.styleAndScript);
    // With -1 as the fallback, a switch stored as 0 can be told from one that was never written.
    EXPECT_EQ(profile.GetInt("Editing", "CloseElements", -1), 0);
    EXPECT_EQ(profile.GetInt("Editing", "StyleAndScript", -1), 1);
    EXPECT_EQ(profile.GetInt("Preview", "GraphicsCard", -1), 0);
    // Sets keepIndentation, tabInsertsSpaces and closeElements by position, so reordering the
    // members of Editing changes what this line means.
    SyntaxSettings::Editing changed{true, false, true};
    changed.styleAndScript = false;
    changed.previewOnGraphicsCard = true;
    first.ApplyEditing(changed);
    first.Save();
    EXPECT_EQ(profile.GetInt("Editing", "StyleAndScript", -1), 0);
    EXPECT_EQ(profile.GetInt("Preview", "GraphicsCard", -1), 1);
    SyntaxSettings again;
    again.InitializeFromStore(profile, "Marrowick");
    EXPECT_TRUE(again.editing.keepIndentation);
    EXPECT_FALSE(again.editing.tabInsertsSpaces);
    EXPECT_TRUE(again.editing.closeElements);
    EXPECT_FALSE(again.editing.styleAndScript);
    EXPECT_TRUE(again.editing.previewOnGraphicsCard);
}

// The tab width is kept as set, 4 at the first run; a stored width the editor does not
// take (or not a number) reads as 4, and is written back as that.
TEST(SyntaxSettingsEditingTest, TheTabWidthIsKeptAndABadOneReadsAsFour) {
    MemoryProfile profile;
    SyntaxSettings first;
    first.InitializeFromStore(profile, "Marrowick");
    EXPECT_EQ(first.editing.tabWidth, 4);
    EXPECT_EQ(profile.GetInt("Editing", "TabWidth", -1), 4);
    struct Case {
        const char* name;
        // A std::function because the lambdas capture the profile. They all write the same key, so
        // each case replaces the value left by the one before.
        std::function<void()> store;
        // Widths 1 to 16 are kept and anything else reads as 4. The text "8" also reads as 4,
        // since it is not turned into a number.
        int read;
    } cases[] = {
        {"one", [&] { profile.WriteInt("Editing", "TabWidth", 1); }, 1},
        {"sixteen", [&] { profile.WriteInt("Editing", "TabWidth", 16); }, 16},
        {"zero", [&] { profile.WriteInt("Editing", "TabWidth", 0); }, 4},
        {"negative", [&] { profile.WriteInt("Editing", "TabWidth", -8); }, 4},
        {"seventeen", [&] { profile.WriteInt("Editing", "TabWidth", 17); }, 4},
        {"huge", [&] { profile.WriteInt("Editing", "TabWidth", 1 << 30); }, 4},
        {"text", [&] { profile.WriteString("Editing", "TabWidth", "8"); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        SyntaxSettings again;
        again.InitializeFromStore(profile, "Marrowick");
        EXPECT_EQ(again.editing.tabWidth, c.read);
        // The repaired width exists only in memory until this call; the check below then finds 4
        // where, for example, 17 was stored.
        again.Save();
        EXPECT_EQ(profile.GetInt("Editing", "TabWidth", -1), c.read);
    }
}

}  // namespace
