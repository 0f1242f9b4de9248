// Reading and writing the settings: the profile layout and the start-up steps.
#include <optional>
#include <string>

#include "options/syntax_settings.h"
#include "options/tag_list.h"
#include "platform/profile.h"

namespace {
constexpr std::string_view kInitialized = "Initialized";
constexpr std::string_view kTags = "Tags";
constexpr std::string_view kFont = "Font";
constexpr std::string_view kColor = "Color";
constexpr std::string_view kBkColor = "BkColor";
constexpr std::string_view kBold = "Bold";
constexpr std::string_view kItalic = "Italic";

constexpr COLORREF kReadTextColor = 0x000000;
constexpr COLORREF kReadBackColor = 0xFFFFFF;

std::string SlotSection(int index) {
    return std::string(SyntaxSettings::kSection) + "\\" + std::to_string(index);
}

// A stored text, or nothing when the value is missing or is no text.
std::optional<std::string> ReadText(Profile& profile, std::string_view section,
                                    std::string_view entry) {
    if (!profile.HasValue(section, entry)) return std::nullopt;
    std::string text = profile.GetString(section, entry, "");
    if (!text.empty()) return text;
    // An empty answer is either the stored text or the default given for a value that is
    // no text; a second default tells which.
    if (!profile.GetString(section, entry, "?").empty()) return std::nullopt;
    return text;
}

// A stored colour: `missing` when there is none, `firstRun` when what is stored is no
// 24-bit colour (the bits above would otherwise leak into the drawing code).
COLORREF ReadColor(Profile* profile, std::string_view section, std::string_view entry,
                   COLORREF missing, COLORREF firstRun) {
    if (!profile || !profile->HasValue(section, entry)) return missing;
    // Stored as signed integers; the bits are the colour. -1 is no colour either, so it
    // serves as the default for a value that is not a number.
    const int value = profile->GetInt(section, entry, -1);
    return value >= 0 && value <= 0xFFFFFF ? static_cast<COLORREF>(value) : firstRun;
}
}  // namespace

void SyntaxSettings::SetProfile(Profile* profile) { profile_ = profile; }

void SyntaxSettings::OpenRegistryKey(std::string_view company) {
    std::string home = "Software\\" + std::string(company) + "\\Tagvane";
    registry.SetStore(profile_, home);
    registry.SetRootKey(HKEY_CURRENT_USER);
    registryPath = home + "\\" + std::string(kSection);
    registry.Open(registryPath, true);
}

void SyntaxSettings::LoadOrCreateDefaults() {
    if (profile_ && profile_->GetInt(kSection, kInitialized, 0) == 0) {
        SetDefaults();
        Save();
        profile_->WriteInt(kSection, kInitialized, 1);
    }
    Load();
}

void SyntaxSettings::InitializeFromStore(Profile& profile, std::string_view company) {
    SetProfile(&profile);
    OpenRegistryKey(company);
    LoadOrCreateDefaults();
}

void SyntaxSettings::Load() {
    LoadTags();
    for (int index = 0; index < kColorIndexCount; ++index) {
        const std::string section = SlotSection(index);
        displayNames.emplace(index, ColorIndexDisplayName(index));
        textColors.emplace(
            index, ReadColor(profile_, section, kColor, kReadTextColor, FirstRunTextColor(index)));
        backColors.emplace(index, ReadColor(profile_, section, kBkColor, kReadBackColor,
                                            FirstRunBackColor(index)));
        if (profile_ && profile_->GetInt(section, kBold, 0) != 0) boldIndices.insert(index);
        if (profile_ && profile_->GetInt(section, kItalic, 0) != 0) italicIndices.insert(index);
    }
    LoadFont();
    if (profile_) {
        const Editing first;
        editing.keepIndentation =
            profile_->GetInt(kEditingSection, "KeepIndentation", first.keepIndentation) != 0;
        editing.tabInsertsSpaces =
            profile_->GetInt(kEditingSection, "TabInsertsSpaces", first.tabInsertsSpaces) != 0;
        editing.closeElements =
            profile_->GetInt(kEditingSection, "CloseElements", first.closeElements) != 0;
        showLineNumbers = profile_->GetInt(kEditingSection, "LineNumbers", 0) != 0;
        editing.matchTags = profile_->GetInt(kEditingSection, "MatchTags", first.matchTags) != 0;
        const int tabWidth = profile_->GetInt(kEditingSection, "TabWidth", first.tabWidth);
        editing.tabWidth =
            tabWidth >= kMinTabWidth && tabWidth <= kMaxTabWidth ? tabWidth : kDefaultTabWidth;
        editing.styleAndScript =
            profile_->GetInt(kEditingSection, "StyleAndScript", first.styleAndScript) != 0;
        editing.previewOnGraphicsCard =
            profile_->GetInt(kPreviewSection, "GraphicsCard", first.previewOnGraphicsCard) != 0;
    }
}

void SyntaxSettings::LoadTags() {
    const std::optional<std::string> list =
        profile_ ? ReadText(*profile_, kSection, kTags) : std::nullopt;
    // Taken apart on the side, so that a list of nothing but empty fields adds nothing
    // before the default list replaces it.
    std::set<std::string> stored;
    if (list && (list->empty() || SplitTagList(*list, stored) != 0))
        tagNames.insert(stored.begin(), stored.end());
    else
        AddDefaultTags(tagNames);
}

void SyntaxSettings::LoadFont() {
    LOGFONTA stored{};
    std::size_t length = 0;
    const bool read = registry.ReadBinary(kFont, &stored, &length);
    // A value of the wrong type reads as nothing through the key; the profile still
    // knows it is there.
    const bool present = read || length != 0 || (profile_ && profile_->HasValue(kSection, kFont));
    if (!present) return;
    if (read && length == sizeof stored && SanitizeFont(stored))
        editorFont = stored;
    else
        ResetFont(editorFont);
}

void SyntaxSettings::Save() {
    if (profile_) {
        profile_->WriteString(kSection, kTags, JoinTagList(tagNames));
        for (const auto& [index, color] : textColors) {
            const std::string section = SlotSection(index);
            profile_->WriteInt(section, kColor, static_cast<int>(color));
            profile_->WriteInt(section, kBkColor, static_cast<int>(GetBackColor(index)));
            profile_->WriteInt(section, kBold, IsBold(index) ? 1 : 0);
            profile_->WriteInt(section, kItalic, IsItalic(index) ? 1 : 0);
        }
        profile_->WriteInt(kEditingSection, "KeepIndentation", editing.keepIndentation);
        profile_->WriteInt(kEditingSection, "TabInsertsSpaces", editing.tabInsertsSpaces);
        profile_->WriteInt(kEditingSection, "CloseElements", editing.closeElements);
        profile_->WriteInt(kEditingSection, "LineNumbers", showLineNumbers);
        profile_->WriteInt(kEditingSection, "MatchTags", editing.matchTags);
        profile_->WriteInt(kEditingSection, "TabWidth", editing.tabWidth);
        profile_->WriteInt(kEditingSection, "StyleAndScript", editing.styleAndScript);
        profile_->WriteInt(kPreviewSection, "GraphicsCard", editing.previewOnGraphicsCard);
    }
    static_assert(sizeof(LOGFONTA) == CRegistryKey::kBinarySize);
    registry.WriteBinary(kFont, &editorFont);
    // A registry write is visible at once; a file-backed profile may hold it back.
    if (profile_) profile_->Flush();
}

void SyntaxSettings::SaveNow() {
    if (profile_)
        profile_->Update([this](Profile&) { Save(); });
    else
        Save();
}
