#include "options/syntax_settings.h"

#include <cstring>
#include <utility>

#include "options/tag_list.h"
#include "platform/system_colors.h"

void SyntaxSettings::ResetTags(std::set<std::string>& tags) {
    tags.clear();
    SplitTagList(kDefaultTagList, tags);
}

void SyntaxSettings::ResetColors(std::map<int, COLORREF>& text, std::map<int, COLORREF>& back,
                                 std::set<int>& bold, std::set<int>& italic) {
    bold.clear();
    italic.clear();
    for (int index = 0; index < kColorIndexCount; ++index) {
        text[index] = FirstRunTextColor(index);
        back[index] = FirstRunBackColor(index);
    }
}

void SyntaxSettings::ResetFont(LOGFONTA& font) {
    font = LOGFONTA{};
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "Courier New");
}

void SyntaxSettings::SetDefaults() {
    ResetTags(tagNames);
    ResetColors(textColors, backColors, boldIndices, italicIndices);
    ResetFont(editorFont);
}

bool SyntaxSettings::IsTag(const char* text, int length) const {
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

void SyntaxSettings::SetRefreshAllViewsHook(std::function<void()> hook) {
    refreshAllViews_ = std::move(hook);
}

void SyntaxSettings::RefreshAllViews() {
    if (refreshAllViews_) refreshAllViews_();
}
