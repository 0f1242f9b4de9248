/*
 * Turns comma-separated tag names into a set of trimmed, upper-case names and back. SplitTagList
 * cuts out each field, upper-cases it through UpperTagName and inserts it, so the set drops
 * duplicates and fixes the order. JoinTagList ends its text with a comma, which adds nothing on
 * the next split because empty fields are skipped.
 */
#include "options/tag_list.h"

#include <cstdint>

namespace {
bool IsTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char UpperByte(char c) {
    // A plain char may be signed; bytes from 0x80 up would then be negative and miss the ranges
    // below.
    auto b = static_cast<std::uint8_t>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
    // Latin-1 small letters, except the division sign; y with diaeresis moves to 0x9F.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
    switch (b) {
        case 0x9A:
            return static_cast<char>(0x8A);  // s with caron
        case 0x9C:
            return static_cast<char>(0x8C);  // oe
        case 0x9E:
            return static_cast<char>(0x8E);  // z with caron
        case 0xFF:
            return static_cast<char>(0x9F);  // y with diaeresis
        default:
            return c;
    }
}
}  // namespace

std::string UpperTagName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = UpperByte(c);
    return upper;
}

std::size_t SplitTagList(std::string_view list, std::set<std::string>& tags) {
    std::size_t names = 0;
    std::size_t start = 0;
    // With <=, a list ending in a comma gets one last, empty field: for "A," start becomes 2, the
    // size, and substr(2, 0) is still valid.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        std::size_t end = comma == std::string_view::npos ? list.size() : comma;
        std::string_view field = list.substr(start, end - start);
        while (!field.empty() && IsTagSpace(field.front())) field.remove_prefix(1);
        while (!field.empty() && IsTagSpace(field.back())) field.remove_suffix(1);
        if (!field.empty()) {
            tags.insert(UpperTagName(field));
            // Repeats count too: "a,A" returns 2 but adds one name.
            ++names;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return names;
}

std::string JoinTagList(const std::set<std::string>& tags) {
    std::string list;
    for (const std::string& tag : tags) {
        list += tag;
        list += ',';
    }
    return list;
}

void AddDefaultTags(std::set<std::string>& tags) {
    SplitTagList(kDefaultTagList, tags);
    SplitTagList(kLivingStandardTagList, tags);
}
