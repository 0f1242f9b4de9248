#include "peer_editors.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace bench {
namespace {

// QScintilla colouring HTML with its own lexer, as we colour HTML.
class ScintillaPeer : public PeerEditor {
public:
    ScintillaPeer() {
        editor.setUtf8(true);
        editor.setLexer(new QsciLexerHTML(&editor));
    }
    QWidget* Widget() override { return &editor; }
    void SetWholeText(const QByteArray& bytes) override {
        // The bytes go in as they are: the widget keeps UTF-8 itself, so a round trip
        // through QString would only add work it does not need.
        editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
        editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    QByteArray TextForSave() const override { return editor.text().toUtf8(); }
    int LineCount() const override { return editor.lines(); }
    long long Length() const override { return editor.length(); }
    void PlaceCaret(int line, bool atStart) override {
        editor.setCursorPosition(line, atStart ? 0 : int(editor.text(line).size()) / 2);
        long rows = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                             std::max(0L, long(line) - rows / 2));
    }

private:
    QsciScintilla editor;
};

// Qt's own plain text editor: no colouring.
class PlainTextPeer : public PeerEditor {
public:
    // Long lines run past the window's edge, as in the other editors, not wrapped.
    PlainTextPeer() { editor.setLineWrapMode(QPlainTextEdit::NoWrap); }
    QWidget* Widget() override { return &editor; }
    void SetWholeText(const QByteArray& bytes) override {
        // The document keeps paragraphs, not line breaks: remember which the file had.
        crlf = bytes.contains("\r\n");
        editor.setPlainText(QString::fromUtf8(bytes));
    }
    QByteArray TextForSave() const override {
        QByteArray text = editor.toPlainText().toUtf8();
        if (!crlf) return text;
        // One pass of our own: QString::replace takes seconds on a 100 MB text.
        QByteArray out;
        out.reserve(text.size() + text.count('\n'));
        for (qsizetype from = 0; from < text.size();) {
            qsizetype lf = text.indexOf('\n', from);
            if (lf < 0) lf = text.size();
            out.append(text.constData() + from, lf - from);
            if (lf < text.size()) out.append("\r\n", 2);
            from = lf + 1;
        }
        return out;
    }
    int LineCount() const override { return editor.blockCount(); }
    long long Length() const override { return editor.document()->characterCount(); }
    void PlaceCaret(int line, bool atStart) override {
        QTextBlock block = editor.document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        if (!atStart) cursor.setPosition(block.position() + std::max(0, block.length() - 1) / 2);
        editor.setTextCursor(cursor);
        editor.centerCursor();
    }

private:
    QPlainTextEdit editor;
    bool crlf = false;
};

}  // namespace

std::unique_ptr<PeerEditor> MakePeerEditor(const std::string& name) {
    if (name == "qscintilla") return std::make_unique<ScintillaPeer>();
    if (name == "plaintext") return std::make_unique<PlainTextPeer>();
    return nullptr;
}

}  // namespace bench
