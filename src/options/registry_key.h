#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Profile;

// Handles of the predefined registry roots.
using HKEY = std::uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// Small registry access: remembers a root and a key path and reaches the key anew for
// every read or write.
//
// There is no registry here. The one store is the program's `Profile`, which stands for
// one key below HKEY_CURRENT_USER (its home, given with SetStore). A path equal to the
// home or below it, compared without regard to case as registry paths are, maps to the
// profile section made of the rest of the path ("" for the home itself). Every other
// root or path has no store: opening or writing it fails.
class CRegistryKey {
public:
    // Size of the buffers of ReadBinary and WriteBinary.
    static constexpr std::size_t kBinarySize = 60;
    static constexpr std::int32_t kErrorSuccess = 0;
    static constexpr std::int32_t kErrorFileNotFound = 2;

    CRegistryKey() = default;
    CRegistryKey(Profile* store, std::string_view homePath);
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = default;
    CRegistryKey& operator=(const CRegistryKey&) = default;

    // `store` stands for HKEY_CURRENT_USER\<homePath>; null detaches.
    void SetStore(Profile* store, std::string_view homePath);

    // Accepts only the four predefined roots; anything else changes nothing.
    bool SetRootKey(HKEY root);
    // An empty path empties the stored path. Otherwise the key must exist, or `create`
    // must be set (a section comes into being with its first value, so creating needs
    // no write). On success the path is stored.
    bool Open(std::string_view path, bool create);
    // Back to the initial state; also run on destruction.
    void Close();

    // Reads a binary value of at most kBinarySize bytes into `buffer`: a shorter value
    // fills only the start; a longer one is not read and leaves `buffer` untouched.
    // `length`, when given, receives the stored value's length whenever one is found,
    // also when it is too long to read, so the caller can refuse a record of wrong size.
    bool ReadBinary(std::string_view name, void* buffer, std::size_t* length = nullptr);
    // Writes exactly kBinarySize bytes from `buffer`.
    bool WriteBinary(std::string_view name, const void* buffer);
    // Refuses texts over 254 characters.
    bool WriteString(std::string_view name, std::string_view text);

    std::int32_t LastError() const { return lastError_; }
    HKEY RootKey() const { return rootKey_; }
    bool LazyWrite() const { return lazyWrite_; }
    // When off, every successful open or write is pushed to the medium at once.
    void SetLazyWrite(bool lazy) { lazyWrite_ = lazy; }
    const std::string& KeyPath() const { return keyPath_; }

private:
    // The profile section for `path` below the current root, or none.
    std::optional<std::string> SectionFor(std::string_view path) const;
    void FlushUnlessLazy();

    std::int32_t lastError_ = kErrorSuccess;
    HKEY rootKey_ = HKEY_CURRENT_USER;
    bool lazyWrite_ = true;
    std::string keyPath_;

    Profile* store_ = nullptr;
    std::string homePath_;
};
