#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>

#include "platform/profile.h"

// The settings store on QSettings, in INI format. Sections become nested groups ("A\B"
// is group B inside group A); strings go through the program's code page so that every
// byte comes back as it was; binary values are byte arrays. The medium has no unnamed
// values: an empty entry name reads as missing and cannot be written.
//
// Writes are held in memory until Flush or Update, which alone touch the file, so that
// QSettings never writes on its own (it would on the event loop and at destruction). A
// write therefore answers true once held; whether it reached the file, FlushError tells.
//  - the name is followed through symbolic links first; the file it ends at is written
//    in place of the link's own name, so the link stays. Anything there other than a
//    regular file or nothing (a folder, device, pipe or socket) is never replaced: the
//    write is refused and FlushError says why. Such a thing is not read either, since a
//    pipe would block the start and a device might never end.
//  - only where another user cannot choose what is written (own_files): a link of another
//    user is neither followed nor read through, and the file is written only in a folder
//    of the running user's with no folder of another user on the way (root run with
//    another user's home). The user's own settings say so on stderr when they start.
//  - the write happens under a lock file beside that file (its name plus kLockSuffix),
//    waited for at most kLockWaitMs, so two instances writing at once keep each other's
//    keys, and Update's read-merge-write sees no writer in between.
class QSettingsProfile : public Profile {
public:
    static constexpr const char* kLockSuffix = ".merge.lock";
    static constexpr int kLockWaitMs = 10000;

    // The user's settings: $XDG_CONFIG_HOME/Marrowick/Tagvane.conf on Linux.
    QSettingsProfile();
    // A settings file of the caller's choice.
    explicit QSettingsProfile(const QString& filePath);
    // Flushes what is still pending.
    ~QSettingsProfile() override;
    QSettingsProfile(const QSettingsProfile&) = delete;
    QSettingsProfile& operator=(const QSettingsProfile&) = delete;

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
    void Flush() override;
    void Update(const std::function<void(Profile&)>& update) override;
    // In UTF-8, naming the file or folder at fault.
    std::string FlushError() const override { return flushError_; }

    // The settings file's name as given (before following links).
    QString FileName() const { return path_; }

private:
    QVariant Value(const QString& key) const;
    bool Put(const QString& key, QVariant value);
    // Flush and Update: `update` may be null.
    void Write(const std::function<void(Profile&)>* update);

    QString path_;
    // Reads the file; never written through, so it has nothing of its own to sync.
    // Null when the name leads to something other than a regular file.
    std::unique_ptr<QSettings> reader_;
    // Written values not yet in the file; reads see them first.
    std::map<QString, QVariant> pending_;
    std::string flushError_;
    bool writing_ = false;
};
