#pragma once

#include <QSettings>
#include <QString>

#include "platform/profile.h"

// The settings store on QSettings, in INI format. Sections become nested groups ("A\B"
// is group B inside group A); strings go through the program's code page so that every
// byte comes back as it was; binary values are byte arrays. The medium has no unnamed
// values: an empty entry name reads as missing and cannot be written.
class QSettingsProfile : public Profile {
public:
    // The user's settings: $XDG_CONFIG_HOME/Marrowick/Tagvane.conf on Linux.
    QSettingsProfile();
    // A settings file of the caller's choice.
    explicit QSettingsProfile(const QString& filePath);
    ~QSettingsProfile() override;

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
    bool SectionExists(std::string_view section) override;
    void Flush() override;

    QString FileName() const { return settings_.fileName(); }

private:
    QSettings settings_;
};
