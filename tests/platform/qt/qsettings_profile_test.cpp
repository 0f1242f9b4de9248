/*
 * Checks the settings store that sits on a QSettings INI file, and the system colours taken from
 * the Qt palette. The store tests work in a temporary folder: they write through a profile, or
 * prepare the file with QSettings or by hand, and then look at the result. Content that must come
 * from disk is read through a copy under a new name. The first-run and later-start tests also run
 * SyntaxSettings against the store, with the Initialized value deciding whether defaults are
 * written. The colour test changes the palette and colour provider of the whole process, so it
 * puts both back at its end.
 */
#include "platform/qt/qsettings_profile.h"
#include "options/tag_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QPalette>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "options/color_index.h"
#include "options/syntax_settings.h"
#include "platform/qt/qt_system_colors.h"
#include "platform/system_colors.h"

namespace {
// The temporary folder goes with the fixture, so no test sees another's file.
class QSettingsProfileTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    QString FilePath() const { return dir.filePath(QStringLiteral("Tagvane.conf")); }

    // QSettings answers from its in-process cache for a file this process wrote; a copy
    // under a new name is read from disk.
    QString FreshCopy() const {
        // The counter gives copy1.conf, copy2.conf and so on: QFile::copy won't overwrite an
        // existing file, and a reused name could be answered from the cache.
        const QString copy = dir.filePath(QStringLiteral("copy%1.conf").arg(++copies));
        EXPECT_TRUE(QFile::copy(FilePath(), copy));
        return copy;
    }

    QSet<QString> KeysInFile() const {
        QSettings ini(FreshCopy(), QSettings::IniFormat);
        // allKeys() gives full paths with slashes, such as "Editing/TabWidth", so keys of nested
        // groups are compared too.
        const QStringList keys = ini.allKeys();
        return QSet<QString>(keys.begin(), keys.end());
    }

    // Mutable because the const helpers above number their copies with it.
    mutable int copies = 0;
};

// The block ends the profile's life before the file is examined, so its writes are on disk by
// then. The layout is then checked twice: which keys exist, and what type and value each colouring
// entry has.
TEST_F(QSettingsProfileTest, FirstRunWritesExactlyTheSettingsLayout) {
    {
        QSettingsProfile profile(FilePath());
        SyntaxSettings settings;
        settings.InitializeFromStore(profile, "Marrowick");
    }

    QSet<QString> expectedKeys{QStringLiteral("Syntax Coloring/Initialized"),
                               QStringLiteral("Syntax Coloring/Tags"),
                               QStringLiteral("Syntax Coloring/Font"),
                               // The Editing page's settings and the line numbers.
                               QStringLiteral("Editing/KeepIndentation"),
                               QStringLiteral("Editing/TabInsertsSpaces"),
                               QStringLiteral("Editing/CloseElements"),
                               QStringLiteral("Editing/LineNumbers"),
                               QStringLiteral("Editing/MatchTags"),
                               QStringLiteral("Editing/TabWidth"),
                               QStringLiteral("Editing/StyleAndScript"),
                               QStringLiteral("Preview/GraphicsCard")};
    // Index 0, for example, adds "Syntax Coloring/0/Color", "/0/BkColor", "/0/Bold" and
    // "/0/Italic".
    for (int i = 0; i < kColorIndexCount; ++i)
        for (const char* name : {"Color", "BkColor", "Bold", "Italic"})
            expectedKeys.insert(QStringLiteral("Syntax Coloring/%1/%2").arg(i).arg(name));
    // The sets must be equal, so a key too many fails as well as one missing. A new setting
    // written on first run has to be added to the list above.
    EXPECT_EQ(KeysInFile(), expectedKeys);

    QSettings ini(FreshCopy(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Syntax Coloring"));
    EXPECT_EQ(ini.value("Initialized").toInt(), 1);

    const QVariant tags = ini.value("Tags");
    // QSettings reads an unquoted value with commas as a string list. The type QString shows that
    // the list was written as one quoted string.
    EXPECT_EQ(tags.typeId(), QMetaType::QString);
    // Every default name in set order, each with its comma: the old names and today's.
    std::set<std::string> names;
    AddDefaultTags(names);
    EXPECT_EQ(tags.toString().toStdString(), JoinTagList(names));
    EXPECT_TRUE(tags.toString().startsWith("A,ABBR,ADDRESS,AREA,"));

    const QVariant font = ini.value("Font");
    ASSERT_EQ(font.typeId(), QMetaType::QByteArray);
    const QByteArray bytes = font.toByteArray();
    // The size of a LOGFONTA: five 32-bit numbers (20 bytes), eight single bytes and a face name
    // of 32, so 20 + 8 + 32 = 60.
    ASSERT_EQ(bytes.size(), 60);
    std::int32_t weight;
    // The weight is the fifth number, at 4 * 4 = 16. It is copied out because the byte array
    // promises no alignment for an int.
    std::memcpy(&weight, bytes.constData() + 16, 4);
    EXPECT_EQ(weight, 400);
    // The name starts at 20 + 8 = 28. "Courier New" has 11 characters, so 21 zero bytes must
    // follow it.
    EXPECT_EQ(bytes.mid(28), QByteArray("Courier New").leftJustified(32, '\0'));
    for (int i = 0; i < 28; ++i) {
        // Bytes 16 to 19 hold the weight checked above; the rest before the name must be zero.
        if (i < 16 || i > 19) {
            EXPECT_EQ(bytes[i], '\0') << "byte " << i;
        }
    }

    for (int i = 0; i < kColorIndexCount; ++i) {
        SCOPED_TRACE(i);
        ini.beginGroup(QString::number(i));
        EXPECT_EQ(ini.value("Color").toUInt(), FirstRunTextColor(i));
        EXPECT_EQ(ini.value("BkColor").toUInt(), FirstRunBackColor(i));
        EXPECT_EQ(ini.value("Bold").toString(), QStringLiteral("0"));
        EXPECT_EQ(ini.value("Italic").toString(), QStringLiteral("0"));
        ini.endGroup();
    }
}

// With the Initialized value already there, loading must write nothing, and settings that aren't
// stored take their defaults in memory only.
TEST_F(QSettingsProfileTest, LaterStartRecreatesNothing) {
    {
        // This QSettings writes its value out when the block ends, before the profile opens the
        // same file.
        QSettings ini(FilePath(), QSettings::IniFormat);
        ini.setValue("Syntax Coloring/Initialized", 1);
    }
    SyntaxSettings settings;
    {
        QSettingsProfile profile(FilePath());
        settings.InitializeFromStore(profile, "Marrowick");
    }

    EXPECT_EQ(KeysInFile(), QSet<QString>{QStringLiteral("Syntax Coloring/Initialized")});
    std::set<std::string> defaultTags;
    SyntaxSettings::ResetTags(defaultTags);
    EXPECT_EQ(settings.tagNames, defaultTags);  // none stored: the default list
    ASSERT_EQ(settings.textColors.size(), 18u);
    for (int i = 0; i < kColorIndexCount; ++i) {
        // Without stored colours the text is black, 0, and the background white, 0xFFFFFF, not the
        // first-run colours.
        EXPECT_EQ(settings.textColors[i], 0u) << i;
        EXPECT_EQ(settings.backColors[i], 0xFFFFFFu) << i;
    }
    const LOGFONTA zero{};
    EXPECT_EQ(std::memcmp(&settings.editorFont, &zero, sizeof zero), 0);
}

// Text and binary values must come back byte for byte, both from the profile that wrote them and
// from a file parsed anew.
TEST_F(QSettingsProfileTest, ValuesKeepEveryByte) {
    std::string text;
    // Bytes 128 to 255 in a row aren't valid UTF-8, so a store that decoded the text as UTF-8
    // would damage it. Zero is left to the binary value below.
    for (int b = 1; b <= 255; ++b) text.push_back(static_cast<char>(b));
    std::vector<std::uint8_t> binary;
    for (int b = 0; b <= 255; ++b) binary.push_back(static_cast<std::uint8_t>(b));

    {
        QSettingsProfile profile(FilePath());
        EXPECT_TRUE(profile.WriteString("Editor\\Find", "Text", text));
        EXPECT_TRUE(profile.WriteString("", "Top", text));
        EXPECT_TRUE(profile.WriteBinary("Syntax Coloring", "Font", binary.data(), binary.size()));
        EXPECT_TRUE(profile.WriteInt("Syntax Coloring\\1", "Color", -1));
        // Before the file is read again, too.
        EXPECT_EQ(profile.GetString("Editor\\Find", "Text", ""), text);
        EXPECT_EQ(profile.GetInt("Syntax Coloring\\1", "Color", 0), -1);
    }

    QSettingsProfile profile(FreshCopy());
    EXPECT_EQ(profile.GetString("Editor\\Find", "Text", ""), text);
    EXPECT_EQ(profile.GetString("", "Top", ""), text);
    std::vector<std::uint8_t> read;
    EXPECT_TRUE(profile.GetBinary("Syntax Coloring", "Font", read));
    EXPECT_EQ(read, binary);
    EXPECT_EQ(profile.GetInt("Syntax Coloring\\1", "Color", 0), -1);
}

// A backslash in a section name becomes a group level in the file: "Editor\Find" with "MatchCase"
// is stored as Editor/Find/MatchCase.
TEST_F(QSettingsProfileTest, SectionsAreNestedGroupsAndMissingValuesGiveTheDefault) {
    {
        QSettingsProfile profile(FilePath());
        profile.WriteInt("Editor\\Find", "MatchCase", 1);
        EXPECT_FALSE(profile.WriteInt("Editor", "", 1));  // no unnamed values
        // "Editor" has no value of its own here; holding a subsection is enough for it to exist.
        EXPECT_TRUE(profile.SectionExists("Editor"));
        EXPECT_TRUE(profile.SectionExists("Editor\\Find"));
        EXPECT_FALSE(profile.SectionExists("Editor\\Replace"));
        EXPECT_FALSE(profile.SectionExists("Syntax Coloring"));
    }
    {
        QSettings ini(FilePath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value("Editor/Find/MatchCase").toInt(), 1);
        // Written as text through QSettings, so that GetInt has to parse strings like those in a
        // hand-edited file.
        ini.setValue("Numbers/Big", "4294967295");
        ini.setValue("Numbers/Word", "abc");
        ini.setValue("Numbers/Huge", "4294967296");
        ini.setValue("Numbers/Padded", " 12 ");
    }
    // A hand-edited unquoted list reads back as the text it was.
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
    file.write("\n[Hand]\nTags=A,B,\n");
    file.close();

    QSettingsProfile profile(FreshCopy());
    // 4294967295 is 0xFFFFFFFF, which still fits 32 bits and reads as -1. One more, 4294967296,
    // doesn't fit and gives the default 7, as "abc" does. Spaces around a number are ignored, so "
    // 12 " gives 12.
    EXPECT_EQ(profile.GetInt("Numbers", "Big", 7), -1);
    EXPECT_EQ(profile.GetInt("Numbers", "Word", 7), 7);
    EXPECT_EQ(profile.GetInt("Numbers", "Huge", 7), 7);
    EXPECT_EQ(profile.GetInt("Numbers", "Padded", 7), 12);
    EXPECT_EQ(profile.GetInt("Numbers", "Missing", 7), 7);
    EXPECT_EQ(profile.GetString("Numbers", "Missing", "def"), "def");
    // QSettings splits the unquoted value into "A", "B" and an empty item; joined with commas
    // again they give "A,B,", last comma included.
    EXPECT_EQ(profile.GetString("Hand", "Tags", ""), "A,B,");
    // Filled beforehand to show that a failed GetBinary leaves the caller's vector alone, both for
    // a missing value and for one that isn't binary.
    std::vector<std::uint8_t> untouched{9};
    EXPECT_FALSE(profile.GetBinary("Numbers", "Missing", untouched));
    EXPECT_FALSE(profile.GetBinary("Numbers", "Word", untouched));
    EXPECT_EQ(untouched, std::vector<std::uint8_t>{9});
}

TEST_F(QSettingsProfileTest, UserStoreLivesUnderTheConfigFolder) {
    QSettingsProfile profile;
    EXPECT_TRUE(profile.FileName().endsWith(QStringLiteral("/Marrowick/Tagvane.conf")))
        << profile.FileName().toStdString();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME the folder depends on the user's home, so only the end of the path
    // is checked.
    if (!config.isEmpty()) {
        EXPECT_TRUE(profile.FileName().startsWith(QString::fromLocal8Bit(config)));
    }
}

// Each palette colour has three different channels, so that swapped channels or a wrong role show
// up.
TEST(QtSystemColorsTest, DesktopColoursComeFromThePalette) {
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Text, QColor(4, 5, 6));
    palette.setColor(QPalette::Button, QColor(7, 8, 9));
    palette.setColor(QPalette::Highlight, QColor(10, 11, 12));
    palette.setColor(QPalette::HighlightedText, QColor(13, 14, 15));
    QApplication::setPalette(palette);
    InstallQtSystemColors();

    // A system colour holds red in its lowest byte: QColor(1, 2, 3) becomes 0x030201, the reverse
    // of Qt's usual RGB order.
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x030201u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0x060504u);
    EXPECT_EQ(GetSysColor(COLOR_SCROLLBAR), 0x090807u);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x0C0B0Au);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), 0x0F0E0Du);

    // Provider and palette belong to the whole process; left in place, they would change the
    // colours that later tests see.
    SetSysColorProvider(nullptr);
    QApplication::setPalette(saved);
}
}  // namespace
