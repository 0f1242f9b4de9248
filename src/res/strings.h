#pragma once

#include <string_view>

// The string table. A command's string is "prompt\ntooltip": the prompt goes to the
// status bar while the menu item is highlighted, the tooltip to its toolbar button.

// The string with this number; empty when the table has none.
std::string_view LoadString(int id);

// Field `index` of a "\n"-separated text (0 is the first); empty past the last field.
std::string_view StringField(std::string_view text, int index);

// The status-bar prompt of a command: its string up to the first "\n" (all of it when
// there is no "\n").
std::string_view StatusPrompt(int id);
// The tooltip of a command: the field after the first "\n"; empty when there is none.
std::string_view ToolTipText(int id);

// The fields of the document template string, in their order in that string.
enum class DocField {
    WindowTitle,
    DocName,          // base of new-document titles: Tagvn1, Tagvn2, ...
    FileNewName,      // the name in a New dialog listing several document kinds
    FilterName,       // save dialog filter description
    FilterExt,        // default extension, with its dot
    RegFileTypeId,    // document type identifier for the desktop's file associations
    RegFileTypeName,  // its readable name
};
std::string_view DocTemplateField(DocField field);
