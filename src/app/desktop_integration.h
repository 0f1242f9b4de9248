#pragma once

// The "Edit with Tagvane" command on HTML files in the desktop's file manager: a desktop
// entry for the HTML types, kept out of the application menus, that runs this program on
// the chosen files. An installed program has its own entry in a system folder, which the
// package puts there; only a program run from where it was built keeps one for its user.

#include <QByteArray>
#include <QString>
#include <QStringList>

// At every start. Installed: writes nothing, and only takes away a per-user entry whose
// program no longer exists. Otherwise: keeps the per-user entry running this program
// (written only when it says something else), lists it for the HTML types under
// [Added Associations] of the user's mimeapps.list, so that the file managers offer it
// beside the user's default without changing that default, and refreshes the per-user MIME
// cache when something changed and update-desktop-database is there. Failures are silent
// (a link or folder of another user is said on stderr); returns whether the per-user entry
// now runs this program.
bool RegisterEditVerb();

// $XDG_DATA_HOME/applications/tagvane-edit-with.desktop, with ~/.local/share for an unset,
// empty or relative XDG_DATA_HOME.
QString EditVerbEntryPath();

// $XDG_CONFIG_HOME/mimeapps.list, with ~/.config for an unset, empty or relative
// XDG_CONFIG_HOME.
QString MimeAppsListPath();

// The system folder's desktop entry of an installed program: applications/tagvane.desktop
// in the first folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset) that has
// it; empty when none does.
QString InstalledEntryPath();

// The whole entry for the program at `programPath`.
QByteArray EditVerbEntry(const QString& programPath);

// The Exec value that runs `programPath` on the chosen files: the path quoted, so that any
// character in it comes through unchanged, then the field code of a list of files.
QString EditVerbExecLine(const QString& programPath);

// The program an entry's Exec value runs: its first argument, read back as a desktop reads
// it; empty when the entry has no Exec line.
QString EditVerbProgram(const QByteArray& entry);

// `list`, the bytes of a mimeapps.list, with `desktopId` added to (or, with `add` false,
// taken from) the [Added Associations] of each of `types`. Every other line stays as it was;
// a type under [Removed Associations] that names the id is not added to, since the user took
// it away. Unchanged bytes when there is nothing to do.
QByteArray WithAddedAssociation(const QByteArray& list, const QStringList& types,
                                const QString& desktopId, bool add);
