#pragma once

#include <cstdint>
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
    virtual bool WriteBinary(std::string_view section, std::string_view entry,
                             const void* data, std::size_t size) = 0;
    // True when the section holds any value or subsection.
    virtual bool SectionExists(std::string_view section) = 0;
    // Pushes pending writes to the medium.
    virtual void Flush() = 0;
};
