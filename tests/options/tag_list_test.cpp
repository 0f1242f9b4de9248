#include "options/tag_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>

namespace {
using Tags = std::set<std::string>;

struct SplitCase {
    const char* list;
    Tags expected;
};

// The stored text names each case, in plain ASCII: white space and bytes past it are
// written as C escapes, so that no name carries a tab or a windows-1252 letter.
void PrintTo(const SplitCase& c, std::ostream* os) {
    static const char spaces[] = "\t\r\n\v\f";
    static const char letters[] = "trnvf";
    static const char hex[] = "0123456789ABCDEF";
    *os << '"';
    for (const char* p = c.list; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (const char* space = std::strchr(spaces, *p))
            *os << '\\' << letters[space - spaces];
        else if (byte >= 0x20 && byte < 0x7F)
            *os << *p;
        else
            *os << "\\x" << hex[byte >> 4] << hex[byte & 15];
    }
    *os << '"';
}

class TagListSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(TagListSplitTest, YieldsTrimmedUpperCaseNames) {
    Tags tags;
    SplitTagList(GetParam().list, tags);
    EXPECT_EQ(tags, GetParam().expected) << "list: '" << GetParam().list << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagListSplitTest,
    testing::Values(SplitCase{"a, b ,,c", {"A", "B", "C"}},  // empty fields are skipped
                    SplitCase{"font,FONT,Font", {"FONT"}},   // one entry across cases
                    SplitCase{"A,B,", {"A", "B"}},           // stored form
                    SplitCase{"", {}},                       //
                    SplitCase{",A", {"A"}},                  // a leading comma too
                    SplitCase{",,,", {}},                    //
                    SplitCase{"A, \t ,B", {"A", "B"}},       // white space only: no name
                    SplitCase{"\r\n\v\fTD\t ", {"TD"}},      // every kind of white space
                    SplitCase{"x", {"X"}},                   // no comma at all
                    SplitCase{"\xE9t\xE9,\xFF", {"\xC9T\xC9", "\x9F"}}));  // windows-1252 letters

TEST(TagListTest, SplitAddsWithoutEmptyingTheSetAndCountsTheNamesFound) {
    Tags tags{"OLD"};
    EXPECT_EQ(SplitTagList("new,,old, ", tags), 2u);  // names, not fields, and not new ones
    EXPECT_EQ(tags, (Tags{"NEW", "OLD"}));
    EXPECT_EQ(SplitTagList(", \t,", tags), 0u);
}

TEST(TagListTest, DefaultListGivesTheFortyEightNames) {
    Tags tags;
    SplitTagList(kDefaultTagList, tags);
    const Tags expected{"A",      "B",        "BASE",   "BIG",    "BODY",  "BR",       "CENTER",
                        "CODE",   "DIV",      "FONT",   "FORM",   "FRAME", "FRAMESET", "H1",
                        "H2",     "H3",       "H4",     "H5",     "H6",    "H7",       "HEAD",
                        "HR",     "HTML",     "I",      "IMG",    "INPUT", "LI",       "LINK",
                        "META",   "NOSCRIPT", "OL",     "OPTION", "P",     "PRE",      "SCRIPT",
                        "SELECT", "SMALL",    "STRONG", "SUB",    "SUP",   "TABLE",    "TD",
                        "TH",     "TITLE",    "TR",     "TT",     "U",     "UL"};
    EXPECT_EQ(expected.size(), 48u);
    EXPECT_EQ(tags, expected);
}

TEST(TagListTest, JoinPutsACommaAfterEveryNameInByteOrder) {
    EXPECT_EQ(JoinTagList({}), "");
    // High bytes sort after ASCII: the order is by unsigned byte.
    EXPECT_EQ(JoinTagList({"\xC9", "B", "A"}), "A,B,\xC9,");
    Tags back;
    SplitTagList(JoinTagList({"A", "B", "\xC9"}), back);
    EXPECT_EQ(back, (Tags{"A", "B", "\xC9"}));
}
// The first run knows today's elements beside the old names: 48 and the Living
// Standard's (with svg and math) make 121.
TEST(TagListTest, TheDefaultNamesAreTheOldOnesAndTodaysElements) {
    Tags old;
    SplitTagList(kDefaultTagList, old);
    Tags all;
    AddDefaultTags(all);
    EXPECT_EQ(all.size(), 121u);
    for (const std::string& name : old) EXPECT_EQ(all.count(name), 1u) << name;
    for (const char* name : {"SECTION", "SPAN", "HEADER", "NAV", "MAIN", "EM", "KBD", "SVG", "MATH",
                             "TEMPLATE", "SEARCH", "CENTER", "H7"})
        EXPECT_EQ(all.count(name), 1u) << name;
    for (const std::string& name : all) EXPECT_EQ(UpperTagName(name), name);
}

}  // namespace
