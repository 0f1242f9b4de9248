#pragma once

#include <string>
#include <string_view>

class CTextBuffer;
class CBufferView;

// Reading and writing a document's bytes. Errors come back as a short reason a user
// can read ("No such file or directory", "it contains NUL bytes").

// Reads all bytes of the file. Refuses a file with a NUL byte: the buffer cannot hold
// one, and cutting the text there would lose the rest on the next save.
bool ReadTextFile(const std::string& path, std::string& bytes, std::string& error);

// Writes the bytes to a new file in the same folder and renames it over the target, so
// the old file stays whole until the new one is complete. Keeps the target's
// permissions; follows a symbolic link to the file it names.
bool WriteTextFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// The document's open: reads the file and loads it as the buffer's whole text; the
// loaded state becomes the saved state. On failure the buffer is left untouched.
bool LoadDocumentFile(CTextBuffer& buffer, CBufferView* source, const std::string& path,
                      std::string& error);

// The document's save: writes the whole text; on success the state becomes the saved
// one, on failure the buffer stays modified.
bool SaveDocumentFile(CTextBuffer& buffer, const std::string& path, std::string& error);
