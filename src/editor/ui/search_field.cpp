/*
 * Text helpers for the search dialogs: conversion between QString and UTF-16 strings, and the
 * behaviour of their edits and notes.
 */
#include "editor/ui/search_field.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "editor/search/find_dialog_model.h"

QString FromUtf16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string ToUtf16(const QString& text) {
    // The length is passed explicitly, so a NUL inside the text does not cut it short.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          std::size_t(text.size()));
}

QString TextNotFoundMessage(const QString& text) {
    return QString::fromStdString(TextNotFoundMessage(text.toStdString()));
}

void KeepSingleLine(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) &&
            !text.contains(QChar(u'\0')))
            return;
        // A pasted "a\r\nb" becomes "a b": the CR goes and the LF turns into a space. Calling
        // setText emits textChanged again, but the cleaned text passes the test above, which ends
        // the recursion.
        QString cleaned = text;
        cleaned.remove(QLatin1Char('\r')).remove(QChar(u'\0')).replace(QLatin1Char('\n'), u' ');
        edit->setText(cleaned);
    });
}

void ShowUnmappedNote(QLabel* note, bool encodes) {
    note->setText(encodes
                      ? QString()
                      : QCoreApplication::translate("SearchField",
                                                    "A character here cannot be held by this "
                                                    "document's encoding, so it cannot match."));
    note->setVisible(!encodes);
}
