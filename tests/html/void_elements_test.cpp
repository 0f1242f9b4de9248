// The one list of elements without content, as both readers of a page's tags use it.
#include "html/void_elements.h"

#include <gtest/gtest.h>

namespace {

TEST(VoidElementsTest, KnownNamesInAnyCaseAndNothingNearThem) {
    struct Case {
        const char* name;
        bool isVoid;
    };
    const Case cases[] = {
        {"br", true},        {"BR", true},      {"Img", true},       {"wbr", true},
        {"basefont", true},  {"BGSOUND", true}, {"keygen", true},    {"frame", true},
        {"", false},         {"b", false},      {"brr", false},      {"basefonts", false},
        {"frameset", false}, {"p", false},      {"template", false}, {"imagen", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsVoidElement(c.name), c.isVoid) << c.name;
}

}  // namespace
