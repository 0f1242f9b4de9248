// A document's recovery journal, fed by the buffer's edits and rewritten when the user pauses.
#include "app/document/document_journal.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>

DocumentJournal::DocumentJournal(CTextBuffer& buffer_, std::string folder_, QObject* parent)
    : QObject(parent), buffer(buffer_), folder(std::move(folder_)) {
    idle.setSingleShot(true);
    idle.setInterval(kIdleMs);
    connect(&idle, &QTimer::timeout, this, &DocumentJournal::OnIdle);
    buffer.SetEditObserver(this);
}

DocumentJournal::~DocumentJournal() {
    if (buffer.EditObserver() == this) buffer.SetEditObserver(nullptr);
    if (journal && !keeping) journal->Discard();
    journal.reset();  // its thread ends before anything it may call is gone
}

void DocumentJournal::SetFile(std::string newPath, const FileIdentity& identity) {
    path = std::move(newPath);
    file = identity;
}

void DocumentJournal::SetTitle(std::string newTitle) {
    title = std::move(newTitle);
    if (journal) journal->SetTitle(title);
}

void DocumentJournal::Discard() {
    idle.stop();
    if (journal) journal->Discard();
    journal.reset();
    keeping = false;
    SetTrouble(QString());
}

void DocumentJournal::StartNow() {
    if (!journal) Begin(true);
}

bool DocumentJournal::Begin(bool withSnapshot) {
    journal_format::Header header;
    header.path = path;
    header.title = title;
    header.file = file;
    header.createdMs = QDateTime::currentMSecsSinceEpoch();
    JournalOptions options;
    QPointer<DocumentJournal> self(this);
    options.changed = [self](const std::string& error) {
        // From the journal's thread: the window hears of it on its own.
        QMetaObject::invokeMethod(
            self.data(),
            [self, message = QString::fromLocal8Bit(error.c_str())] {
                if (self) self->SetTrouble(message);
            },
            Qt::QueuedConnection);
    };
    std::string error;
    JournalText snapshot;
    if (withSnapshot) snapshot = JournalTextOf(buffer);
    baseBytes = withSnapshot ? snapshot.bytes.size() : file.size;
    journal = CRecoveryJournal::Start(folder, header, withSnapshot ? &snapshot : nullptr, error,
                                      std::move(options));
    if (!journal) SetTrouble(QString::fromLocal8Bit(error.c_str()));
    return journal != nullptr;
}

bool DocumentJournal::Ready() {
    Edited();
    if (journal) return true;
    // A large file's journal starts from the file, so that the first key copies nothing; its
    // edits stand on the text as read, so the journal must start before the first of them.
    const bool fromFile = file.known && file.size > kSnapshotAtStartBytes;
    Begin(!fromFile);
    return journal && fromFile;
}

void DocumentJournal::Edited() {
    idle.start();
    // A journal grown past the text is rewritten as the text at the next turn.
    if (journal && journal->EditBytes() > std::max<std::uint64_t>(baseBytes, 1 << 20))
        QTimer::singleShot(0, this, &DocumentJournal::OnIdle);
}

void DocumentJournal::TextInserted(int line, int pos, std::string_view text,
                                   const std::vector<std::size_t>& loneCrs) {
    if (Ready()) journal->TextInserted(line, pos, text, loneCrs);
}

void DocumentJournal::TextDeleted(int startLine, int startChar, int endLine, int endChar) {
    if (Ready()) journal->TextDeleted(startLine, startChar, endLine, endChar);
}

void DocumentJournal::TextReplaced(const std::vector<CPoint>& at, int oldLength,
                                   std::string_view pieces, int pieceLength, bool repeated) {
    if (Ready()) journal->TextReplaced(at, oldLength, pieces, pieceLength, repeated);
}

void DocumentJournal::TextLoaded() {
    // A whole new text: whatever the journal held no longer applies to it.
    if (journal) Discard();
    // A load or reload is the file's text; a reload undone brings back a modified one,
    // which is kept from its snapshot once the undo is through.
    QTimer::singleShot(0, this, [this] {
        if (buffer.IsTextModified() && !journal) Begin(true);
    });
}

void DocumentJournal::OnIdle() {
    if (!journal) {
        // Kept nowhere yet (the folder could not be made): try again.
        if (buffer.IsTextModified() && Begin(true)) SetTrouble(QString());
        if (!journal) idle.start();
        return;
    }
    const bool failed = journal->Failed();
    // A journal on the file needs no snapshot once the file is copied beside it, off this
    // thread; only a copy that could not be made is replaced by one.
    const auto copy = journal->BaseCopyState();
    if (copy == CRecoveryJournal::BaseCopy::Pending) idle.start();
    const bool standsOnFile = !journal->BasedOnSnapshot() &&
                              copy != CRecoveryJournal::BaseCopy::Made &&
                              copy != CRecoveryJournal::BaseCopy::Pending;
    if (failed || journal->NeedsSnapshot() || standsOnFile ||
        journal->EditBytes() > std::max<std::uint64_t>(baseBytes / 4, 64 * 1024)) {
        JournalText text = JournalTextOf(buffer);
        baseBytes = text.bytes.size();
        journal->Snapshot(std::move(text));
    }
    // Until a snapshot gets through, the next pause tries again.
    if (failed) idle.start();
}

bool DocumentJournal::Sync(std::string& error) {
    if (!journal) {
        error =
            trouble.isEmpty() ? "there is no journal of it" : trouble.toLocal8Bit().toStdString();
        return false;
    }
    return journal->Flush(error);
}

bool DocumentJournal::Keep(std::string& error) {
    idle.stop();
    if (!Sync(error)) return false;
    keeping = true;
    return true;
}

void DocumentJournal::SetTrouble(const QString& message) {
    if (message == trouble) return;
    trouble = message;
    Q_EMIT troubleChanged(message);
}
