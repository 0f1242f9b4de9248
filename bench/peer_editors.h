#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

// Other editor widgets measured beside ours, each behind the few operations the peers
// benchmark needs. Everything else (keys, painting) goes through the widget as a user's
// keyboard and the window system would.
namespace bench {

class PeerEditor {
public:
    virtual ~PeerEditor() = default;
    virtual QWidget* Widget() = 0;
    // Puts a whole file's bytes (UTF-8) into the widget, as opening it does, leaving
    // nothing to undo.
    virtual void SetWholeText(const QByteArray& bytes) = 0;
    // The text as it would be written back to the file, line breaks as they were read.
    // May refer to the widget's own memory: valid until the next change of the text.
    virtual QByteArray TextForSave() const = 0;
    virtual int LineCount() const = 0;
    // Length of the text in the widget's own units; only compared with itself.
    virtual long long Length() const = 0;
    // The text of `line`.
    virtual QString LineText(int line) const = 0;
    // Puts the caret at `column` (in characters) of `line`, with no selection, and scrolls
    // so that the line is in the middle of the window.
    virtual void PlaceCaret(int line, int column) = 0;
    // Searches the whole text from its start for `what`, as the widget's users search it:
    // in the case written or in any case. True when found.
    virtual bool Find(const QString& what, bool matchCase) = 0;
};

// "qscintilla" (with its HTML lexer), "plaintext" (QPlainTextEdit) or "plaintext-html"
// (QPlainTextEdit with a small HTML highlighter, as a user would add one); null for any
// other.
std::unique_ptr<PeerEditor> MakePeerEditor(const std::string& name);

}  // namespace bench
