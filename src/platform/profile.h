#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The program's settings store: sections (a backslash in a section name names a
// subsection), each holding named integer, string and binary values. A value that
// is missing or cannot be read gives the caller's default. Strings are bytes of the
// program's code page.
class Profile {
public:
    virtual ~Profile() = default;

    virtual int GetInt(std::string_view section, std::string_view entry, int def) = 0;
    virtual bool WriteInt(std::string_view section, std::string_view entry, int value) = 0;
    virtual std::string GetString(std::string_view section, std::string_view entry,
                                  std::string_view def) = 0;
    virtual bool WriteString(std::string_view section, std::string_view entry,
                             std::string_view value) = 0;
    // False when the value is missing; `out` is left as it was then.
    virtual bool GetBinary(std::string_view section, std::string_view entry,
                           std::vector<std::uint8_t>& out) = 0;
    virtual bool WriteBinary(std::string_view section, std::string_view entry, const void* data,
                             std::size_t size) = 0;
    // True when the entry holds a value of any type, readable or not: lets a caller tell
    // a missing value from one it cannot use.
    virtual bool HasValue(std::string_view section, std::string_view entry) = 0;
    // True when the section holds any value or subsection.
    virtual bool SectionExists(std::string_view section) = 0;
    // Pushes pending writes to the medium. A failure is kept for FlushError; the writes
    // stay pending, so a later flush tries again.
    virtual void Flush() = 0;
    // One read-merge-write step: takes the medium's current contents, lets `update` read
    // and write through this profile, then flushes, with no other writer of the same
    // medium (another process included) in between. A Flush from inside `update` is
    // folded into the one at the end. A medium that is not shared needs no more than this.
    virtual void Update(const std::function<void(Profile&)>& update) {
        update(*this);
        Flush();
    }
    // Why the last flush did not reach the medium, in words for the user; empty when it did.
    virtual std::string FlushError() const { return {}; }
};
