#pragma once

#include <string>
#include <string_view>
#include <vector>

class Profile;

// The most recently opened files, most recent first, kept in the profile section
// "Recent File List" as "File1", "File2", ... Paths are full paths; the caller passes
// them in one canonical form so that equal files compare equal.
class RecentFileList {
public:
    static constexpr int kDefaultSize = 10;

    explicit RecentFileList(int maxSize = kDefaultSize) : maxSize(maxSize) {}

    // Puts `path` first, dropping an earlier entry of the same file and the oldest entry
    // when the list is full.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& Entries() const { return entries; }
    int MaxSize() const { return maxSize; }

    void ReadList(Profile& profile);
    // Writes the entries and empties the values of entries no longer in the list.
    void WriteList(Profile& profile) const;

    // The menu text of entry `index`: its number with a mnemonic ("&1" .. "&9", then
    // "1&0"), a space and the path with '&' doubled so that it shows as itself.
    static std::string MenuText(int index, std::string_view path);

private:
    int maxSize;
    std::vector<std::string> entries;
};
