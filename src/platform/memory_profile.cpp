/*
 * Keeps settings in one map from (section, entry) to a typed value. A write replaces what the key
 * held, type included; a read succeeds only when the stored type is the one asked for, with no
 * conversion between types.
 */
#include "platform/memory_profile.h"

#include <cstring>

namespace {
// Copies both views, so a stored key does not depend on the caller's buffers.
std::pair<std::string, std::string> Key(std::string_view s, std::string_view e) {
    return {std::string(s), std::string(e)};
}
}  // namespace

int MemoryProfile::GetInt(std::string_view section, std::string_view entry, int def) {
    auto it = values.find(Key(section, entry));
    if (it == values.end()) return def;
    // A stored string "5" is not parsed as a number: the caller gets `def`.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

bool MemoryProfile::WriteInt(std::string_view section, std::string_view entry, int value) {
    values[Key(section, entry)] = value;
    return true;
}

std::string MemoryProfile::GetString(std::string_view section, std::string_view entry,
                                     std::string_view def) {
    auto it = values.find(Key(section, entry));
    if (it == values.end()) return std::string(def);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

bool MemoryProfile::WriteString(std::string_view section, std::string_view entry,
                                std::string_view value) {
    values[Key(section, entry)] = std::string(value);
    return true;
}

bool MemoryProfile::GetBinary(std::string_view section, std::string_view entry,
                              std::vector<std::uint8_t>& out) {
    auto it = values.find(Key(section, entry));
    if (it == values.end()) return false;
    if (auto* v = std::get_if<std::vector<std::uint8_t>>(&it->second)) {
        // Assigned only on a match, so `out` keeps its old contents whenever the result is false.
        out = *v;
        return true;
    }
    return false;
}

bool MemoryProfile::WriteBinary(std::string_view section, std::string_view entry, const void* data,
                                std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // memcpy must not be given a null pointer even for zero bytes; the test lets a caller store an
    // empty value with null `data`.
    if (size) std::memcpy(bytes.data(), data, size);
    values[Key(section, entry)] = std::move(bytes);
    return true;
}

bool MemoryProfile::HasValue(std::string_view section, std::string_view entry) {
    return values.count(Key(section, entry)) != 0;
}

bool MemoryProfile::SectionExists(std::string_view section) {
    for (const auto& [key, value] : values) {
        const std::string& s = key.first;
        if (s == section) return true;
        // The character after the prefix must be a backslash: "View\Fonts" makes "View" exist, but
        // "Viewer" does not. The size test comes first so that this character is there to read.
        if (s.size() > section.size() && s.compare(0, section.size(), section) == 0 &&
            s[section.size()] == '\\')
            return true;
    }
    return false;
}
