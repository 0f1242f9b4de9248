#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "options/color_index.h"
#include "options/registry_key.h"
#include "platform/colorref.h"
#include "platform/logfont.h"

class Profile;

// Everything the user can set about syntax colouring: per colour slot a text colour, a
// background colour, bold and italic; the slots' display names; the editor font; the
// known tag names. The application holds one; source views read it live and the Options
// pages replace parts of it with their working copies.
//
// Storage: the application's profile, section "Syntax Coloring" and one subsection per
// slot ("Syntax Coloring\0" ...), read once at start-up and written at exit and whenever
// the user applies changed options (SaveNow). The font goes through `registry`, which
// reaches the same section by its registry path.
//
// Start-up, in this order:
//   SetProfile(&profile);
//   OpenRegistryKey(company);   // roots the key and creates the settings section
//   ...                         // the application's own steps (recent files, shell verb)
//   LoadOrCreateDefaults();     // first run: defaults stored; then Load
// InitializeFromStore does all three when nothing needs to run in between.
class SyntaxSettings {
public:
    static constexpr std::string_view kSection = "Syntax Coloring";

    CRegistryKey registry;
    std::string registryPath;
    std::set<std::string> tagNames;  // upper-case, byte-wise order
    std::set<int> boldIndices;
    std::set<int> italicIndices;
    std::map<int, COLORREF> textColors;
    std::map<int, COLORREF> backColors;
    std::map<int, std::string> displayNames;
    LOGFONTA editorFont{};
    // The tab widths the editor takes (as its views do).
    static constexpr int kMinTabWidth = 1;
    static constexpr int kMaxTabWidth = 16;
    static constexpr int kDefaultTabWidth = 4;
    // The Editing page's switches; the aids that put text in are off at the first run.
    struct Editing {
        bool keepIndentation = false;
        bool tabInsertsSpaces = false;
        bool closeElements = false;
        // An aid that only shows: on at the first run.
        bool matchTags = true;
        // Columns between tab stops, kMinTabWidth..kMaxTabWidth; a stored value outside
        // them reads as kDefaultTabWidth.
        int tabWidth = kDefaultTabWidth;
        // The contents of <style> and <script> coloured as CSS and JavaScript; on at the
        // first run.
        bool styleAndScript = true;
        // The preview drawn through the graphics card (and so with WebGL) instead of on the
        // processor; off at the first run, since drawn that way it makes the main window
        // compose itself whole at every repaint. Taken up at the next start.
        bool previewOnGraphicsCard = false;
        bool operator==(const Editing&) const = default;
    };
    Editing editing;
    // View > Line Numbers; off at the first run.
    bool showLineNumbers = false;
    static constexpr std::string_view kEditingSection = "Editing";
    static constexpr std::string_view kPreviewSection = "Preview";

    // Defaults, applied to any containers so the Options pages can reset working copies.
    static void ResetTags(std::set<std::string>& tags);
    // Empties both sets and sets both colours of every slot to its first-run value.
    static void ResetColors(std::map<int, COLORREF>& text, std::map<int, COLORREF>& back,
                            std::set<int>& bold, std::set<int>& italic);
    static void ResetFont(LOGFONTA& font);

    // Text sizes the editor accepts from the settings: smaller is unreadable, larger
    // shows a few characters per window.
    static constexpr int kMinFontPoints = 6;
    static constexpr int kMaxFontPoints = 72;
    // The resolution a stored pixel height is judged at when the caller knows no better.
    static constexpr int kDefaultDpi = 96;
    // A LOGFONTA height (pixels; negative: character height, positive: cell height, 0:
    // the desktop's size) brought into kMinFontPoints..kMaxFontPoints at `dpi` dots per
    // inch, keeping its sign; 0 stays 0. A `dpi` of 0 or less means kDefaultDpi.
    static int ClampFontHeight(int height, int dpi = kDefaultDpi);
    // True when `font` can be used: a face name that is NUL-terminated within its field,
    // not blank and free of control characters, and a weight of 0..1000. Clamps the
    // height as ClampFontHeight does; an unusable record is left as it was.
    static bool SanitizeFont(LOGFONTA& font, int dpi = kDefaultDpi);
    void SetDefaults();

    // The profile of Load, Save and the start-up steps; not owned. Without one, Load finds
    // nothing and Save writes nothing.
    void SetProfile(Profile* profile);
    // Roots `registry` at HKEY_CURRENT_USER, forms `registryPath` from the registry company
    // key and creates the settings key. The application's profile stands for
    // Software\<company>\Tagvane, so the key is bound to it with that home. A failure is
    // not reported: the program runs on with what it has in memory.
    void OpenRegistryKey(std::string_view company);
    // On the first run (no "Initialized" yet) stores the defaults and marks the store
    // initialised; then loads.
    void LoadOrCreateDefaults();
    void InitializeFromStore(Profile& profile, std::string_view company);

    // Adds what the profile holds; values already in memory are kept. Missing values
    // read as black on white, plain; a missing font leaves `editorFont` as it is.
    // What is stored but unusable falls back to the first-run value instead of being
    // taken as it stands: a colour outside 0..0xFFFFFF (or not a number) gives that
    // slot's first-run colour; a font record that SanitizeFont refuses gives the first-
    // run font, and a usable one has its height clamped at kDefaultDpi; a tag list that
    // is missing, not text, or made only of empty fields gives the default list, while
    // an empty text is the user's own empty list.
    void Load();
    void Save();
    // Save as one step of the store's own (see Profile::Update), for changes the user
    // has just confirmed: they reach the medium now, not only at a clean exit.
    void SaveNow();

    // True when `length` characters at `text`, upper-cased, name a known tag.
    bool IsTag(const char* text, int length) const;
    // Missing slots answer with the desktop's text and window colours.
    COLORREF GetTextColor(int index) const;
    COLORREF GetBackColor(int index) const;
    bool IsBold(int index) const;
    bool IsItalic(int index) const;

    // The parts a change of the settings can touch, told to the listeners.
    enum Part : unsigned { kColorsPart = 1, kFontPart = 2, kTagsPart = 4, kEditingPart = 8 };
    // Each takes a part as the Options pages give it, noting whether it changed.
    void ApplyColors(std::set<int> bold, std::set<int> italic, std::map<int, COLORREF> text,
                     std::map<int, COLORREF> back);
    void ApplyFont(const LOGFONTA& font);
    void ApplyTags(std::set<std::string> tags);
    void ApplyEditing(const Editing& value);
    // Told, once per confirmed change, of the parts applied since the last time (none
    // when the pages gave back what there was): the open views take up the settings.
    void AddListener(std::function<void(unsigned parts)> listener);
    void TellListeners();

private:
    void LoadTags();
    void LoadFont();

    Profile* profile_ = nullptr;
    std::vector<std::function<void(unsigned parts)>> listeners_;
    unsigned changedParts_ = 0;
};
