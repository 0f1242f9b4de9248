#pragma once

// The most recently opened files, as the File menu lists them.

#include <set>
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

    // Takes the profile's list; what was added or removed before is forgotten.
    void ReadList(Profile& profile);
    // Writes the list merged with the one the profile holds now, which another instance
    // may have written since ReadList: the files added here since then, newest first;
    // then the profile's entries, less those removed here; then the rest of this list;
    // no file twice and at most MaxSize in all. Empties the values beyond. Run it inside
    // Profile::Update so that no other writer comes between the read and the write.
    void WriteList(Profile& profile) const;

    // The menu text of entry `index`: its number with a mnemonic ("&1" .. "&9", then
    // "1&0"), a space and the path with '&' doubled so that it shows as itself.
    static std::string MenuText(int index, std::string_view path);

private:
    int maxSize;
    std::vector<std::string> entries;
    // Since ReadList: the files this instance opened, and those it dropped.
    std::set<std::string> added;
    std::set<std::string> removed;
};
