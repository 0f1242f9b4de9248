#pragma once

// What the user is told of saves in place that were stopped midway.

#include <vector>

#include "files/interrupted_rewrite.h"

class QString;
class QWidget;

// What the user is told of the saves in place that were stopped midway: one paragraph for
// each outcome worth telling (a save that had not touched its file is not). Empty when
// there is nothing to tell.
QString InterruptedSavesText(const std::vector<RewriteOutcome>& outcomes);

// Finishes or undoes the saves in place that were stopped midway (all of them, or only
// those of the file at `path`), and tells the user in one box what was found.
void ShowInterruptedSaves(QWidget* parent, const QString* path = nullptr);
