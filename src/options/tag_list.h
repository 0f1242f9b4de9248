#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

// The tag names the source editor knows out of the box, as one comma-separated list.
// Some fields carry leading white space and FONT occurs twice; splitting cleans both.
inline constexpr std::string_view kDefaultTagList =
    "HTML,TITLE,HEAD,LINK,META,BODY,BASE,SCRIPT,NOSCRIPT,FRAMESET,FRAME, \t\t\tA,P,IMG,BR,CENTER,"
    " \t\t\tTABLE,TR,TH,TD,DIV,HR, \t\t\tFONT,H1,H2,H3,H4,H5,H6,H7,FONT,SUB,SUP,BIG,SMALL,B,I,U,"
    "STRONG, \t\t\tUL,LI,TT,PRE,CODE,OL, \t\t\tFORM,INPUT,SELECT,OPTION";

// Upper case in the program's code page (windows-1252), byte for byte.
std::string UpperTagName(std::string_view name);

// Adds the fields of a comma-separated list to `tags`, trimmed of white space and upper-
// cased, without emptying the set first. A field that is empty once trimmed names no tag
// and is skipped, wherever it stands: ",A,,B," gives A and B (the stored form ends in a
// comma, and a hand-edited list may have stray ones). Returns how many names the list
// held, so a caller can tell a list of empty fields (",,,") from one of real names.
std::size_t SplitTagList(std::string_view list, std::set<std::string>& tags);

// The stored form of a tag set: every name in set order, each followed by a comma.
std::string JoinTagList(const std::set<std::string>& tags);
