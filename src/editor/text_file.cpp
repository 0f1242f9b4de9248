/*
 * Moves a document between disk and its text buffer: the byte-level calls reduce a status to a
 * bool, and load and save build on them, setting the save point only after success.
 */
#include "editor/text_file.h"

#include <utility>

#include "editor/text_buffer.h"

bool ReadTextFile(const std::string& path, std::string& bytes, std::string& error) {
    // Every status but Read becomes false, so a caller can tell failures apart only by the error
    // text.
    return ReadDocumentBytes(path, bytes, error) == ReadStatus::Read;
}

bool WriteTextFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    return SaveDocumentBytes(path, bytes, error) == SaveStatus::Saved;
}

bool LoadDocumentFile(CTextBuffer& buffer, CBufferView* source, const std::string& path,
                      std::string& error) {
    std::string bytes;
    if (!ReadTextFile(path, bytes, error)) return false;
    // The read refuses a file with a NUL.
    buffer.TakeWholeText(source, std::move(bytes), true);
    // Must follow TakeWholeText, so that the save point marks the loaded text and not the earlier
    // content.
    buffer.SetSavePoint();
    return true;
}

bool SaveDocumentFile(CTextBuffer& buffer, const std::string& path, std::string& error) {
    if (!WriteTextFileAtomically(path, buffer.GetWholeText(), error)) return false;
    buffer.SetSavePoint();
    return true;
}
