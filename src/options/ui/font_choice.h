#pragma once

#include <QFont>

#include "platform/logfont.h"

// Between the editor's font record and what the font dialog shows and answers. `dpi` is
// the screen's logical resolution, which turns the record's pixels into the dialog's
// points and back.

// The dialog's font for a record: the installed family and style the views' font resolves
// to (a missing face is the desktop's fixed font), sized in points.
QFont FontChoiceFromLogFont(const LOGFONTA& lf, qreal dpi);
// The record for the dialog's answer: the height is the character height in pixels at
// `dpi`, negated; the face is cut to what the record holds; fixed pitch, as the dialog
// offers no other.
LOGFONTA LogFontFromFontChoice(const QFont& font, qreal dpi);
