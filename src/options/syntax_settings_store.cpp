// Reading and writing the settings: the profile layout and the start-up steps.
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
    auto getInt = [this](const std::string& section, std::string_view entry, int def) {
        return profile_ ? profile_->GetInt(section, entry, def) : def;
    };

    if (profile_) SplitTagList(profile_->GetString(kSection, kTags, ""), tagNames);

    for (int index = 0; index < kColorIndexCount; ++index) {
        const std::string section = SlotSection(index);
        displayNames.emplace(index, ColorIndexDisplayName(index));
        // Stored as signed integers; the bits are the colour.
        textColors.emplace(index, static_cast<COLORREF>(
                                      getInt(section, kColor, static_cast<int>(kReadTextColor))));
        backColors.emplace(index, static_cast<COLORREF>(
                                      getInt(section, kBkColor, static_cast<int>(kReadBackColor))));
        if (getInt(section, kBold, 0) != 0) boldIndices.insert(index);
        if (getInt(section, kItalic, 0) != 0) italicIndices.insert(index);
    }

    registry.ReadBinary(kFont, &editorFont);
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
    }
    static_assert(sizeof(LOGFONTA) == CRegistryKey::kBinarySize);
    registry.WriteBinary(kFont, &editorFont);
    // A registry write is visible at once; a file-backed profile may hold it back.
    if (profile_) profile_->Flush();
}
