#pragma once

// The colour slots of the source editor, shared by the views and the settings. The
// numbers are stored in the settings as subsection names, so they never change.
enum ColorIndex {
    CI_WHITESPACE = 0,
    CI_BKGND = 1,
    CI_NORMALTEXT = 2,
    CI_SELMARGIN = 3,
    CI_SELBKGND = 4,
    CI_SELTEXT = 5,
    CI_TAG = 6,
    CI_COMMENT = 7,
    CI_NUMBER = 8,
    CI_STRING = 9,
    CI_PREPROCESSOR = 10,
    CI_ERRORBKGND = 11,
    CI_ERRORTEXT = 12,
    CI_EXECUTIONBKGND = 13,
    CI_EXECUTIONTEXT = 14,
    CI_BREAKPOINTBKGND = 15,
    CI_BREAKPOINTTEXT = 16,
    CI_TAGPARAMETER = 17,
};

constexpr int kColorIndexCount = 18;
