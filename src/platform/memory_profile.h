/*
 * Declares a Profile whose whole state is one public map, so a written value can be read back at
 * once and is gone when the object is destroyed.
 */
#pragma once

#include <map>
#include <variant>

#include "platform/profile.h"

// A settings store that lives in memory: for tests and for runs without a medium.
class MemoryProfile : public Profile {
public:
    using Value = std::variant<int, std::string, std::vector<std::uint8_t>>;

    // Gives `def` for a missing entry and also for one that holds a string or binary value.
    int GetInt(std::string_view section, std::string_view entry, int def) override;
    bool WriteInt(std::string_view section, std::string_view entry, int value) override;
    std::string GetString(std::string_view section, std::string_view entry,
                          std::string_view def) override;
    bool WriteString(std::string_view section, std::string_view entry,
                     std::string_view value) override;
    bool GetBinary(std::string_view section, std::string_view entry,
                   std::vector<std::uint8_t>& out) override;
    bool WriteBinary(std::string_view section, std::string_view entry, const void* data,
                     std::size_t size) override;
    bool HasValue(std::string_view section, std::string_view entry) override;
    bool SectionExists(std::string_view section) override;
    // Writes land in the map directly, so nothing is ever pending; the inherited Update just runs
    // its callback and then this.
    void Flush() override {}

    // Direct access for tests: (section, entry) → value.
    std::map<std::pair<std::string, std::string>, Value> values;
};
