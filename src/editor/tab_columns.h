#pragma once

#include <string>

// Display columns of a line whose tabs stop every kTabSize columns. Every character but
// a tab takes one column.
namespace tab_columns {

constexpr int kTabSize = 4;

// The column reached after chars[0, count) when they start at `column`.
int Advance(const char* chars, int count, int column, int tab);

// Steps over chars[0, count), which start at display column `col`, as long as each
// character ends at or before column `target` (a tab reaching past it stops the walk).
// Returns the characters passed; `col` is left where they end.
int SkipTo(const char* chars, int count, int tab, int& col, int target);

// The display cells [fromCell, toCell) of chars[0, count), which start at `column`.
void ExpandCells(const char* chars, int count, int column, int fromCell, int toCell, int tab,
                 std::string& out);

// Expands chars[0, count) starting at `column`, writing at most `maxCells` cells to
// `out`; returns the number of columns of the whole stretch.
int ExpandStretch(const char* chars, int count, int column, int maxCells, int tab,
                  std::string& out);

}  // namespace tab_columns
