// Finishing or undoing the saves in place a crash stopped, and telling the user in one box.
#include "app/document/interrupted_saves.h"

#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "app/local_path.h"

namespace {

QString Shown(const std::string& path) { return QDir::toNativeSeparators(FromLocalPath(path)); }

}  // namespace

QString InterruptedSavesText(const std::vector<RewriteOutcome>& outcomes) {
    QStringList paragraphs;
    for (const RewriteOutcome& outcome : outcomes) {
        // Ends without a full stop because each case below completes the sentence, either closing
        // it or going on after a comma.
        const QString interrupted =
            QStringLiteral("The save of %1 was interrupted").arg(Shown(outcome.path));
        switch (outcome.kind) {
            case RewriteOutcome::Kind::Untouched:
                break;
            case RewriteOutcome::Kind::Finished:
                paragraphs << interrupted + QStringLiteral(". The save had completed.");
                break;
            case RewriteOutcome::Kind::Restored:
                paragraphs << interrupted + QStringLiteral(". Its old contents were put back.");
                break;
            case RewriteOutcome::Kind::CopyMissing:
                paragraphs << interrupted + QStringLiteral(
                                                ", and the copy of its old contents is gone: the "
                                                "file may hold part of the new text.");
                break;
            case RewriteOutcome::Kind::FileGone:
                // The arg call binds to this literal before the + joins it, so a %1 inside the
                // file's own path, already in the first half, is not taken for a place to fill.
                paragraphs << interrupted + QStringLiteral(
                                                ", and the file is no longer there. Its old "
                                                "contents are kept in %1.")
                                                .arg(Shown(outcome.copy));
                break;
            case RewriteOutcome::Kind::Failed:
                // Both values go in through one arg call, which fills the places in a single pass:
                // an error text that contains %2 stays as it is, where two chained calls would put
                // the copy's path into it.
                paragraphs << interrupted +
                                  QStringLiteral(
                                      ", and its old contents could not be put back (%1). "
                                      "They are kept in %2; Tagvane tries again when it "
                                      "next starts.")
                                      .arg(QString::fromLocal8Bit(outcome.error.c_str()),
                                           Shown(outcome.copy));
                break;
        }
    }
    // With no paragraphs this gives an empty string, which ShowInterruptedSaves takes as nothing
    // to tell.
    return paragraphs.join(QStringLiteral("\n\n"));
}

void ShowInterruptedSaves(QWidget* parent, const QString* path) {
    // A named variable because its address is passed on below; with a null path it stays unused
    // and the recovery gets a null pointer, meaning every interrupted save.
    const std::string local = path ? LocalPath(*path) : std::string();
    // The recovery runs here, while the argument is worked out, so its work on the files is done
    // before any box appears and also when none does.
    const QString text = InterruptedSavesText(
        RecoverInterruptedRewrites(DefaultRewriteStateFolder(), path ? &local : nullptr));
    if (!text.isEmpty()) QMessageBox::information(parent, QStringLiteral("Tagvane"), text);
}
