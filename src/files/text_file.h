#pragma once

#include <string>
#include <string_view>

#include "files/document_read.h"
#include "files/document_save.h"
#include "editor/text/text_buffer.h"

class CBufferView;

// Reading and writing a document's bytes. Errors come back as a short reason a user
// can read ("No such file or directory", "it contains NUL bytes ...").

// Reads all bytes of a regular file, within the default limits (see ReadDocumentBytes).
// Refuses a file with a NUL byte: the buffer cannot hold one, and cutting the text there
// would lose the rest on the next save.
bool ReadTextFile(const std::string& path, std::string& bytes, std::string& error);

// Saves the bytes so that the old file stays whole until the new contents are safe (see
// SaveDocumentBytes). Follows a symbolic link to the file it names. A read-only file is
// not written: false, with `error` saying so.
bool WriteTextFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// Options for a read that `ahead` follows, finding the lines as the blocks arrive; the
// text read then goes to TakeWholeText with `ahead`.
ReadOptions ReadFollowedBy(CTextBuffer::LoadAhead& ahead);

// The document's open: reads the file and loads it as the buffer's whole text; the
// loaded state becomes the saved state. On failure the buffer is left untouched.
bool LoadDocumentFile(CTextBuffer& buffer, CBufferView* source, const std::string& path,
                      std::string& error);

// The document's save: writes the whole text; on success the state becomes the saved
// one, on failure the buffer stays modified.
bool SaveDocumentFile(CTextBuffer& buffer, const std::string& path, std::string& error);

// The buffer's whole text as a save writes it, piece by piece.
SaveText WholeTextOf(const CTextBuffer& buffer);
