// The most recently opened files, read from and written to the profile.
#include "app/recent_file_list.h"

#include <algorithm>

#include "platform/profile.h"

namespace {
constexpr char kSection[] = "Recent File List";

// Indexes count from 0 here and from 1 in the profile, so index 0 is "File1".
std::string EntryName(int index) { return "File" + std::to_string(index + 1); }
}  // namespace

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    std::erase(entries, path);
    entries.insert(entries.begin(), path);
    if (static_cast<int>(entries.size()) > maxSize) entries.resize(maxSize);
    // A path is in at most one of the two sets, so the last action on a file decides how WriteList
    // treats it.
    added.insert(path);
    removed.erase(path);
}

void RecentFileList::Remove(int index) {
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    // Both sets are updated before the erase, while entries[index] still names the dropped file.
    added.erase(entries[index]);
    removed.insert(entries[index]);
    entries.erase(entries.begin() + index);
}

void RecentFileList::ReadList(Profile& profile) {
    entries.clear();
    added.clear();
    removed.clear();
    for (int i = 0; i < maxSize; ++i) {
        std::string path = profile.GetString(kSection, EntryName(i), "");
        // Empty slots are skipped and a repeated path keeps its first, most recent place.
        if (!path.empty() && std::find(entries.begin(), entries.end(), path) == entries.end())
            entries.push_back(std::move(path));
    }
}

void RecentFileList::WriteList(Profile& profile) const {
    std::vector<std::string> merged;
    // The first taker of a place wins, so the order of the three passes below is their priority
    // once the list is full.
    auto take = [&](const std::string& path) {
        if (!path.empty() && static_cast<int>(merged.size()) < maxSize &&
            std::find(merged.begin(), merged.end(), path) == merged.end())
            merged.push_back(path);
    };
    for (const std::string& path : entries)
        if (added.count(path)) take(path);
    // Every slot is read before the loop below overwrites any.
    for (int i = 0; i < maxSize; ++i) {
        std::string path = profile.GetString(kSection, EntryName(i), "");
        if (!removed.count(path)) take(path);
    }
    // Paths already merged are skipped; this adds only files the profile no longer lists, while
    // there is room.
    for (const std::string& path : entries) take(path);

    // Runs to maxSize, not to the merged size, so slots left from a longer list are blanked.
    for (int i = 0; i < maxSize; ++i) {
        const std::string value = i < static_cast<int>(merged.size()) ? merged[i] : "";
        // Untouched when already empty, so that a fresh profile gets no empty values.
        if (value.empty() && profile.GetString(kSection, EntryName(i), "").empty()) continue;
        profile.WriteString(kSection, EntryName(i), value);
    }
}

std::string RecentFileList::MenuText(int index, std::string_view path) {
    const int number = index + 1;
    // Built by appending: GCC 12 warns falsely about "&" + std::string in Release builds.
    std::string text;
    // The mnemonic goes before the last digit: index 11 is number 12 and gives "1&2".
    if (number >= 10) text += std::to_string(number / 10);
    text += '&';
    text += std::to_string(number < 10 ? number : number % 10);
    text += ' ';
    for (char c : path) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}
