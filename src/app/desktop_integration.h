#pragma once

// The "Edit with Tagvane" command on HTML files in the desktop's file manager: a desktop
// entry for the HTML types, kept out of the application menus, that runs this program on
// the chosen file.

#include <QByteArray>
#include <QString>

// Writes the entry for the running program, replacing whatever was there, so that a moved
// program is found again after one start. Failures are silent; returns whether the entry
// was written.
bool RegisterEditVerb();

// $XDG_DATA_HOME/applications/tagvane-edit-with.desktop, with ~/.local/share for an unset,
// empty or relative XDG_DATA_HOME.
QString EditVerbEntryPath();

// The whole entry for the program at `programPath`.
QByteArray EditVerbEntry(const QString& programPath);

// The Exec value that runs `programPath` on one file: the path quoted, so that any
// character in it comes through unchanged, then the file's field code.
QString EditVerbExecLine(const QString& programPath);
