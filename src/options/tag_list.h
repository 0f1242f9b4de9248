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

// Every element of the HTML Living Standard, and the SVG and MathML roots, which the first
// run knows beside the names above.
inline constexpr std::string_view kLivingStandardTagList =
    "A,ABBR,ADDRESS,AREA,ARTICLE,ASIDE,AUDIO,B,BASE,BDI,BDO,BLOCKQUOTE,BODY,BR,BUTTON,CANVAS,"
    "CAPTION,CITE,CODE,COL,COLGROUP,DATA,DATALIST,DD,DEL,DETAILS,DFN,DIALOG,DIV,DL,DT,EM,EMBED,"
    "FIELDSET,FIGCAPTION,FIGURE,FOOTER,FORM,H1,H2,H3,H4,H5,H6,HEAD,HEADER,HGROUP,HR,HTML,I,"
    "IFRAME,IMG,INPUT,INS,KBD,LABEL,LEGEND,LI,LINK,MAIN,MAP,MARK,MENU,META,METER,NAV,NOSCRIPT,"
    "OBJECT,OL,OPTGROUP,OPTION,OUTPUT,P,PICTURE,PRE,PROGRESS,Q,RP,RT,RUBY,S,SAMP,SCRIPT,SEARCH,"
    "SECTION,SELECT,SLOT,SMALL,SOURCE,SPAN,STRONG,STYLE,SUB,SUMMARY,SUP,TABLE,TBODY,TD,TEMPLATE,"
    "TEXTAREA,TFOOT,TH,THEAD,TIME,TITLE,TR,TRACK,U,UL,VAR,VIDEO,WBR,SVG,MATH";

// The names a first run, a Reset List and a missing stored list give: both lists above.
void AddDefaultTags(std::set<std::string>& tags);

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
