// The saved text of a window's placement, written and read back.
#include "app/windows/placement_text.h"

#include <cstdio>

namespace {

// The characters [pos, pos + 4) of `text` as a number, as a C conversion reads them.
int FieldAt(std::string_view text, size_t pos) {
    // substr throws when pos lies beyond the end, so a text that is too short gives 0 here
    // instead.
    if (pos >= text.size()) return 0;
    std::string_view field = text.substr(pos, 4);
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10 + (field[i] - '0');
    return negative ? -value : value;
}

// Whether the characters [pos, pos + 4) start with a number as FieldAt reads one.
bool HoldsNumberAt(std::string_view text, size_t pos) {
    if (pos >= text.size()) return false;
    std::string_view field = text.substr(pos, 4);
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    // Blanks or a sign alone do not count: "-" reads as 0 in FieldAt but is refused here.
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

}  // namespace

std::string FormatPlacementRect(const CRect& rect) {
    // Four ints of at most 11 characters, three spaces and the final null need 48 bytes, so
    // nothing is cut off.
    char text[64];
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", rect.left, rect.top, rect.right,
                  rect.bottom);
    return text;
}

// "-1200 0050 0800 0600" reads back as -120, 5, 80, 60: the first field loses its last digit, and
// the others start at the blank before their number.
CRect ParsePlacementRect(std::string_view text) {
    return CRect(FieldAt(text, 0), FieldAt(text, 5), FieldAt(text, 10), FieldAt(text, 15));
}

std::optional<CRect> ReadPlacementRect(std::string_view text) {
    // One bad field refuses the whole rectangle, where ParsePlacementRect would put 0 in its
    // place.
    for (size_t pos : {0, 5, 10, 15})
        if (!HoldsNumberAt(text, pos)) return std::nullopt;
    return ParsePlacementRect(text);
}

PlacementShow ShowFromProfile(int iconized, int maximized) {
    if (iconized != 0)
        return maximized != 0 ? PlacementShow::MinimizedFromMaximized : PlacementShow::Minimized;
    return maximized != 0 ? PlacementShow::Maximized : PlacementShow::Normal;
}

// The inverse of ShowFromProfile, writing 0 or 1; MinimizedFromMaximized sets both flags, which is
// how the maximised state survives being minimised.
void ProfileFromShow(PlacementShow show, int& iconized, int& maximized) {
    iconized = show == PlacementShow::Minimized || show == PlacementShow::MinimizedFromMaximized;
    maximized = show == PlacementShow::Maximized || show == PlacementShow::MinimizedFromMaximized;
}
