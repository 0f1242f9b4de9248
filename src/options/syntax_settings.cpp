/*
 * Holds the settings in memory: defaults, validity checks, lookups and the taking over of edited
 * parts. The Apply methods compare a new part with the current one before replacing it and note a
 * difference in a shared bit mask. TellListeners hands that mask out and clears it, so it has to
 * follow the Apply calls of one confirmation.
 */
#include "options/syntax_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "options/tag_list.h"
#include "platform/system_colors.h"

void SyntaxSettings::ResetTags(std::set<std::string>& tags) {
    tags.clear();
    AddDefaultTags(tags);
}

void SyntaxSettings::ResetColors(std::map<int, COLORREF>& text, std::map<int, COLORREF>& back,
                                 std::set<int>& bold, std::set<int>& italic) {
    bold.clear();
    italic.clear();
    // The maps are not emptied first, so an entry under a number that is no slot stays.
    for (int index = 0; index < kColorIndexCount; ++index) {
        text[index] = FirstRunTextColor(index);
        back[index] = FirstRunBackColor(index);
    }
}

void SyntaxSettings::ResetFont(LOGFONTA& font) {
    // Zeroes the whole record, the unused tail of the face name included, because ApplyFont
    // compares fonts byte by byte.
    font = LOGFONTA{};
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "Courier New");
}

int SyntaxSettings::ClampFontHeight(int height, int dpi) {
    if (height == 0) return 0;
    if (dpi <= 0) dpi = kDefaultDpi;
    // Points to pixels, rounding inward so the pixel range stays within the point range.
    const long long minPixels = (static_cast<long long>(kMinFontPoints) * dpi + 71) / 72;
    // At 96 dpi the range is 8 to 96 pixels: (6 * 96 + 71) / 72 = 8 and 72 * 96 / 72 = 96, so a
    // height of -200 comes back as -96.
    const long long maxPixels =
        std::max(minPixels, static_cast<long long>(kMaxFontPoints) * dpi / 72);
    // Widened first: the magnitude of INT_MIN does not fit an int.
    const long long magnitude =
        std::clamp(std::llabs(static_cast<long long>(height)), minPixels, maxPixels);
    return static_cast<int>(height < 0 ? -magnitude : magnitude);
}

bool SyntaxSettings::SanitizeFont(LOGFONTA& font, int dpi) {
    const std::size_t faceLength = strnlen(font.lfFaceName, sizeof font.lfFaceName);
    if (faceLength == sizeof font.lfFaceName) return false;
    bool blank = true;
    for (std::size_t i = 0; i < faceLength; ++i) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control
        // characters.
        const auto c = static_cast<unsigned char>(font.lfFaceName[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c != ' ') blank = false;
    }
    if (blank) return false;
    if (font.lfWeight < 0 || font.lfWeight > 1000) return false;
    // Comes after every refusal, which is what leaves a refused record untouched.
    font.lfHeight = ClampFontHeight(font.lfHeight, dpi);
    return true;
}

void SyntaxSettings::SetDefaults() {
    ResetTags(tagNames);
    ResetColors(textColors, backColors, boldIndices, italicIndices);
    ResetFont(editorFont);
    editing = Editing{};
    showLineNumbers = false;
}

bool SyntaxSettings::IsTag(const char* text, int length) const {
    // A negative length must stop here: as the view's unsigned size it would become huge.
    if (!text || length < 0) return false;
    return tagNames.count(UpperTagName(std::string_view(text, length))) != 0;
}

COLORREF SyntaxSettings::GetTextColor(int index) const {
    auto it = textColors.find(index);
    return it != textColors.end() ? it->second : GetSysColor(COLOR_WINDOWTEXT);
}

COLORREF SyntaxSettings::GetBackColor(int index) const {
    auto it = backColors.find(index);
    return it != backColors.end() ? it->second : GetSysColor(COLOR_WINDOW);
}

bool SyntaxSettings::IsBold(int index) const { return boldIndices.count(index) != 0; }

bool SyntaxSettings::IsItalic(int index) const { return italicIndices.count(index) != 0; }

void SyntaxSettings::ApplyColors(std::set<int> bold, std::set<int> italic,
                                 std::map<int, COLORREF> text, std::map<int, COLORREF> back) {
    if (bold != boldIndices || italic != italicIndices || text != textColors ||
        back != backColors)
        changedParts_ |= kColorsPart;
    boldIndices = std::move(bold);
    italicIndices = std::move(italic);
    textColors = std::move(text);
    backColors = std::move(back);
}

void SyntaxSettings::ApplyFont(const LOGFONTA& font) {
    // Bytes after the face name's NUL count too, so fonts that read the same can still be noted as
    // changed.
    if (std::memcmp(&font, &editorFont, sizeof font) != 0) changedParts_ |= kFontPart;
    editorFont = font;
}

void SyntaxSettings::ApplyTags(std::set<std::string> tags) {
    if (tags != tagNames) changedParts_ |= kTagsPart;
    tagNames = std::move(tags);
}

void SyntaxSettings::ApplyEditing(const Editing& value) {
    if (!(value == editing)) changedParts_ |= kEditingPart;
    editing = value;
}

void SyntaxSettings::AddListener(std::function<void(unsigned parts)> listener) {
    listeners_.push_back(std::move(listener));
}

void SyntaxSettings::TellListeners() {
    // Cleared before the first call, so parts applied from within a listener are kept for the next
    // round.
    const unsigned parts = std::exchange(changedParts_, 0u);
    for (const auto& listener : listeners_) listener(parts);
}
