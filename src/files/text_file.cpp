/*
 * Moves documents between files and the text buffer: a load reads bytes while a look-ahead follows
 * them, then hands both to the buffer; a save streams the buffer's text out. Either sets the save
 * point only after the file operation succeeded.
 */
#include "files/text_file.h"

#include <utility>

#include "editor/text/text_buffer.h"

bool ReadTextFile(const std::string& path, std::string& bytes, std::string& error) {
    return ReadDocumentBytes(path, bytes, error) == ReadStatus::Read;
}

bool WriteTextFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    return SaveDocumentBytes(path, bytes, error) == SaveStatus::Saved;
}

ReadOptions ReadFollowedBy(CTextBuffer::LoadAhead& ahead) {
    ReadOptions options;
    // Both callbacks hold `ahead` by reference, so it must outlive the returned options.
    options.received = [&ahead](std::string& text) { ahead.Arrived(text); };
    options.releasing = [&ahead] { ahead.Stop(); };
    return options;
}

bool LoadDocumentFile(CTextBuffer& buffer, CBufferView* source, const std::string& path,
                      std::string& error) {
    std::string bytes;
    CTextBuffer::LoadAhead ahead(buffer);
    if (ReadDocumentBytes(path, bytes, error, ReadFollowedBy(ahead)) != ReadStatus::Read)
        return false;
    // The read refuses a file with a NUL.
    buffer.TakeWholeText(source, std::move(bytes), true, &ahead);
    buffer.SetSavePoint();
    return true;
}

SaveText WholeTextOf(const CTextBuffer& buffer) {
    // Captures the buffer by reference, so it must outlive the returned function, which writes the
    // text as it stands when called.
    return [&buffer](const std::function<bool(std::string_view)>& write) {
        return buffer.WriteWholeText(write);
    };
}

bool SaveDocumentFile(CTextBuffer& buffer, const std::string& path, std::string& error) {
    if (SaveDocumentText(path, WholeTextOf(buffer), error) != SaveStatus::Saved) return false;
    buffer.SetSavePoint();
    return true;
}
