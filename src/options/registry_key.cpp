/*
 * Presents one profile as a small part of the registry. Open only remembers a key path. Each read
 * or write passes that path to SectionFor again, which yields the profile section or nothing, so a
 * change of root or store takes effect at the next access. With lazy writing off, opening a
 * non-empty path or writing a value also flushes the store.
 */
#include "options/registry_key.h"

#include <cstring>
#include <vector>

#include "platform/profile.h"

namespace {
constexpr std::size_t kMaxStringLength = 254;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}
}  // namespace

CRegistryKey::CRegistryKey(Profile* store, std::string_view homePath) { SetStore(store, homePath); }

CRegistryKey::~CRegistryKey() { Close(); }

void CRegistryKey::SetStore(Profile* store, std::string_view homePath) {
    store_ = store;
    homePath_ = std::string(homePath);
}

bool CRegistryKey::SetRootKey(HKEY root) {
    // The four roots are consecutive unsigned numbers, so a range test accepts exactly those.
    if (root < HKEY_CLASSES_ROOT || root > HKEY_USERS) return false;
    rootKey_ = root;
    return true;
}

bool CRegistryKey::Open(std::string_view path, bool create) {
    if (path.empty()) {
        keyPath_.clear();
        return true;
    }
    std::optional<std::string> section = SectionFor(path);
    if (create) {
        if (!section) return false;
    } else {
        // A section is only returned when a store is attached, so the pointer needs no test here.
        // The home's empty section counts as existing without asking the store.
        bool exists = section && (section->empty() || store_->SectionExists(*section));
        lastError_ = exists ? kErrorSuccess : kErrorFileNotFound;
        if (!exists) return false;
    }
    keyPath_ = std::string(path);
    FlushUnlessLazy();
    return true;
}

void CRegistryKey::Close() {
    // The store, home path and last error survive, so the object can be opened again without
    // SetStore.
    keyPath_.clear();
    rootKey_ = HKEY_CURRENT_USER;
    lazyWrite_ = true;
}

bool CRegistryKey::ReadBinary(std::string_view name, void* buffer, std::size_t* length) {
    std::optional<std::string> section = SectionFor(keyPath_);
    if (!section) return false;
    std::vector<std::uint8_t> value;
    if (!store_->GetBinary(*section, name, value)) return false;
    if (length) *length = value.size();
    if (value.size() > kBinarySize) return false;
    // An empty vector may have a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
    return true;
}

bool CRegistryKey::WriteBinary(std::string_view name, const void* buffer) {
    std::optional<std::string> section = SectionFor(keyPath_);
    if (!section) return false;
    bool written = store_->WriteBinary(*section, name, buffer, kBinarySize);
    FlushUnlessLazy();
    return written;
}

bool CRegistryKey::WriteString(std::string_view name, std::string_view text) {
    if (text.size() > kMaxStringLength) return false;
    std::optional<std::string> section = SectionFor(keyPath_);
    if (!section) return false;
    bool written = store_->WriteString(*section, name, text);
    FlushUnlessLazy();
    return written;
}

std::optional<std::string> CRegistryKey::SectionFor(std::string_view path) const {
    if (!store_ || rootKey_ != HKEY_CURRENT_USER || homePath_.empty()) return std::nullopt;
    if (path.size() < homePath_.size() || !EqualNoCase(path.substr(0, homePath_.size()), homePath_))
        return std::nullopt;
    std::string_view rest = path.substr(homePath_.size());
    if (rest.empty()) return std::string();
    // The match must end at a separator. With home "Soft\App", "Soft\Apple" leaves "le" and is
    // refused, while "soft\app\Colors" gives "Colors".
    if (rest.front() != '\\') return std::nullopt;
    rest.remove_prefix(1);
    return std::string(rest);
}

void CRegistryKey::FlushUnlessLazy() {
    if (!lazyWrite_ && store_) store_->Flush();
}
