#pragma once

#include <QString>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;

// What the Find and Replace dialogs share about their text fields.
QString FromUtf16(std::u16string_view text);
std::u16string ToUtf16(const QString& text);

// "Text Not Found" with the searched text on its own line.
QString TextNotFoundMessage(const QString& text);

// A search field holds one line: line breaks and NULs that arrive by paste are taken out.
void KeepSingleLine(QLineEdit* edit);

// Shows `note` while `encodes` is false: a character the document cannot hold cannot match.
void ShowUnmappedNote(QLabel* note, bool encodes);
