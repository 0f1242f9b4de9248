#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the text of modified documents is kept when the program is told to end (a
// logout, a kill from a terminal) and cannot ask what to do with them: one pair of files
// per document in a private folder of the user's data, "<stamp>.text" with the bytes as
// they would be saved and "<stamp>.info" with the file's path (empty for a document never
// saved) and its title on two lines. The next start offers them back.
class RecoveryStore {
public:
    struct Entry {
        std::string id;     // the stamp both files share
        std::string path;   // the document's file, or empty
        std::string title;  // the window's title
    };

    explicit RecoveryStore(std::string folder) : folder_(std::move(folder)) {}

    // Keeps one document's text; false with a reason when it could not be written whole.
    bool Keep(std::string_view text, const std::string& path, const std::string& title,
              std::string& error);
    // Every complete entry, oldest first.
    std::vector<Entry> Entries() const;
    bool ReadText(const Entry& entry, std::string& text) const;
    void Remove(const Entry& entry) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};
