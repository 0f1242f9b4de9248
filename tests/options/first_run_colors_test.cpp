// The first-run colours on light and dark desktops, as the settings store and reset them.
#include <gtest/gtest.h>

#include <string>

#include "options/color_index.h"
#include "options/readable_colors.h"
#include "options/syntax_settings.h"
#include "platform/memory_profile.h"
#include "platform/system_colors.h"

namespace {
struct Desktop {
    const char* name;
    COLORREF window;
    COLORREF windowText;
    COLORREF scrollBar;
    COLORREF highlight;
    COLORREF highlightText;
};

const Desktop kNearBlack{"near-black",          RGB(0x12, 0x12, 0x12), RGB(0xE0, 0xE0, 0xE0),
                         RGB(0x30, 0x30, 0x30), RGB(0x3D, 0xAE, 0xE9), RGB(0xFC, 0xFC, 0xFC)};
const Desktop kBreezeDark{"Breeze Dark",         RGB(0x1B, 0x1E, 0x20), RGB(0xFC, 0xFC, 0xFC),
                          RGB(0x29, 0x2C, 0x30), RGB(0x3D, 0xAE, 0xE9), RGB(0xFC, 0xFC, 0xFC)};
// All five colours differ here, so a slot filled from the wrong one shows. In Breeze Dark the
// window text equals the highlight text, and a swap of those two would pass there.
const Desktop kMidDark{"mid-dark",
                       RGB(0x50, 0x50, 0x50),
                       RGB(0xFF, 0xFF, 0xFF),
                       RGB(0x60, 0x60, 0x60),
                       RGB(0x20, 0x40, 0xA0),
                       RGB(0xFF, 0xFF, 0xF0)};
// The highlight is set, so a light first run that took it would show.
const Desktop kLight{"light",
                     RGB(0xF8, 0xF0, 0xE8),
                     RGB(0x20, 0x10, 0x08),
                     RGB(0xC8, 0xC8, 0xC8),
                     RGB(0x30, 0x8C, 0xC6),
                     RGB(0xFF, 0xFF, 0xFE)};

// The light first-run text colours of the slots drawn on the window in a fixed colour.
struct FixedOnWindow {
    int slot;
    COLORREF light;
};
const FixedOnWindow kFixedOnWindow[] = {
    {CI_TAG, RGB(0, 0, 255)},
    {CI_COMMENT, RGB(0, 128, 0)},
    {CI_NUMBER, RGB(128, 128, 128)},
    {CI_STRING, RGB(128, 0, 0)},
    {CI_ERRORBKGND, RGB(255, 0, 0)},
    {CI_ERRORTEXT, RGB(255, 0, 0)},
    {CI_EXECUTIONBKGND, RGB(255, 0, 0)},
    {CI_EXECUTIONTEXT, RGB(255, 0, 0)},
    {CI_BREAKPOINTBKGND, RGB(255, 0, 0)},
    {CI_BREAKPOINTTEXT, RGB(255, 0, 0)},
    {CI_TAGPARAMETER, RGB(255, 0, 255)},
};

class FirstRunColorsTest : public testing::Test {
protected:
    // The provider is set through a free function and outlives the fixture, so without this the
    // last desktop would stay installed for the tests that run next.
    void TearDown() override { SetSysColorProvider(nullptr); }

    static void Use(const Desktop& d) {
        // The desktop is captured by copy, so the provider does not need the caller's object to
        // stay alive. An index outside the five gives 0, which is black.
        SetSysColorProvider([d](int index) -> COLORREF {
            switch (index) {
                case COLOR_WINDOW:
                    return d.window;
                case COLOR_WINDOWTEXT:
                    return d.windowText;
                case COLOR_SCROLLBAR:
                    return d.scrollBar;
                case COLOR_HIGHLIGHT:
                    return d.highlight;
                case COLOR_HIGHLIGHTTEXT:
                    return d.highlightText;
                default:
                    return 0;
            }
        });
    }

    // What the store holds for a slot, as the next start reads it.
    static COLORREF Stored(Profile& store, int slot, const char* entry) {
        // The -1 fallback turns into 0xFFFFFFFF, which no RGB() value can equal because its top
        // byte is zero. A missing entry therefore fails the comparison instead of passing for
        // black.
        return static_cast<COLORREF>(
            store.GetInt("Syntax Coloring\\" + std::to_string(slot), entry, -1));
    }

    MemoryProfile profile;
};

// Every colour a dark desktop's first run gives, against the desktop it came from.
void ExpectDarkFirstRun(const Desktop& d, const std::map<int, COLORREF>& text,
                        const std::map<int, COLORREF>& back) {
    SCOPED_TRACE(d.name);
    for (const FixedOnWindow& f : kFixedOnWindow) {
        SCOPED_TRACE(ColorIndexDisplayName(f.slot));
        EXPECT_EQ(back.at(f.slot), d.window);
        // The floor and the equality after it need each other: the equality alone would accept
        // whatever LightenToContrast returns, and the floor alone would accept plain white. Blue
        // on near-black, for one, starts at only about 2.18.
        EXPECT_GE(readable_colors::ContrastRatio(text.at(f.slot), d.window),
                  readable_colors::kMinTextContrast);
        EXPECT_EQ(text.at(f.slot), readable_colors::LightenToContrast(f.light, d.window));
    }
    EXPECT_EQ(text.at(CI_SELBKGND), d.highlight);
    EXPECT_EQ(back.at(CI_SELBKGND), d.highlight);
    EXPECT_EQ(text.at(CI_SELTEXT), d.highlightText);
    EXPECT_EQ(back.at(CI_SELTEXT), d.highlight);
    // The desktop's own colours and the fixed pair stay as on a light desktop.
    EXPECT_EQ(text.at(CI_NORMALTEXT), d.windowText);
    EXPECT_EQ(back.at(CI_BKGND), d.window);
    EXPECT_EQ(text.at(CI_WHITESPACE), d.window);
    EXPECT_EQ(back.at(CI_SELMARGIN), d.scrollBar);
    // This pair brings its own ground, black on yellow at about 19.6 to 1, so the darkness of the
    // window does not affect how it reads.
    EXPECT_EQ(text.at(CI_PREPROCESSOR), RGB(0, 0, 0));
    EXPECT_EQ(back.at(CI_PREPROCESSOR), RGB(255, 255, 0));
}

TEST_F(FirstRunColorsTest, ADarkDesktopsFirstRunStoresReadableColoursAndItsHighlight) {
    for (const Desktop* d : {&kNearBlack, &kBreezeDark, &kMidDark}) {
        // Stored colours win over derived ones, so each desktop needs an empty store. With a
        // shared one the second desktop would get the near-black colours back.
        MemoryProfile store;
        Use(*d);
        SyntaxSettings settings;
        settings.InitializeFromStore(store, "Marrowick");
        ExpectDarkFirstRun(*d, settings.textColors, settings.backColors);
        // Nothing here asks for a save, so the first run itself has to write each slot below
        // kColorIndexCount. A slot missing from either map makes at() throw, which fails the test.
        for (int slot = 0; slot < kColorIndexCount; ++slot) {
            EXPECT_EQ(Stored(store, slot, "Color"), settings.textColors.at(slot))
                << d->name << slot;
            EXPECT_EQ(Stored(store, slot, "BkColor"), settings.backColors.at(slot))
                << d->name << slot;
        }
    }
}

TEST_F(FirstRunColorsTest, ALightDesktopKeepsTheFixedColoursAndTheBlackSelection) {
    Use(kLight);
    SyntaxSettings settings;
    settings.InitializeFromStore(profile, "Marrowick");
    for (const FixedOnWindow& f : kFixedOnWindow) {
        EXPECT_EQ(settings.textColors.at(f.slot), f.light) << ColorIndexDisplayName(f.slot);
        EXPECT_EQ(settings.backColors.at(f.slot), kLight.window);
    }
    EXPECT_EQ(settings.textColors.at(CI_SELBKGND), RGB(0, 0, 0));
    EXPECT_EQ(settings.backColors.at(CI_SELBKGND), RGB(0, 0, 0));
    EXPECT_EQ(settings.textColors.at(CI_SELTEXT), RGB(255, 255, 255));
    EXPECT_EQ(settings.backColors.at(CI_SELTEXT), RGB(0, 0, 0));
}

// What was derived at the first run is what later starts show, whatever the desktop has
// become; Reset derives again from the desktop of the moment.
TEST_F(FirstRunColorsTest, StoredColoursOutliveAPaletteChangeAndResetDerivesAgain) {
    Use(kNearBlack);
    SyntaxSettings first;
    first.InitializeFromStore(profile, "Marrowick");

    Use(kLight);
    SyntaxSettings later;
    // A second settings object on the same store stands for the next start. Had it derived its
    // colours from kLight, CI_TAG would be plain blue and the maps would differ.
    later.InitializeFromStore(profile, "Marrowick");
    EXPECT_EQ(later.textColors, first.textColors);
    EXPECT_EQ(later.backColors, first.backColors);

    std::set<int> bold, italic;
    // ResetColors is given no store, only the collections to refill, so the colours follow the
    // provider installed at this moment. What ends up in bold and italic is not checked.
    SyntaxSettings::ResetColors(later.textColors, later.backColors, bold, italic);
    EXPECT_EQ(later.textColors.at(CI_TAG), RGB(0, 0, 255));
    EXPECT_EQ(later.backColors.at(CI_SELTEXT), RGB(0, 0, 0));

    Use(kMidDark);
    // The maps now hold the light colours, and the dark set must still come out in full, so a
    // reset may not build on what it finds in them.
    SyntaxSettings::ResetColors(later.textColors, later.backColors, bold, italic);
    ExpectDarkFirstRun(kMidDark, later.textColors, later.backColors);
}
}  // namespace
