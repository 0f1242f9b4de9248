#include "peer_editors.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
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
        // As an application built on it opens a file: the bytes go in as they are (the
        // widget keeps UTF-8 itself) with undo collection off, so the load records no
        // undo step it would throw away at once.
        editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
        editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
        editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
        editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    // The widget's own bytes, made contiguous in place, as its applications save them:
    // a detour through a QString of the whole text would time a copy no one makes.
    QByteArray TextForSave() const override {
        auto& e = const_cast<QsciScintilla&>(editor);
        const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        const auto* bytes = reinterpret_cast<const char*>(
            e.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return QByteArray::fromRawData(bytes, qsizetype(length));
    }
    int LineCount() const override { return editor.lines(); }
    long long Length() const override { return editor.length(); }
    QString LineText(int line) const override { return editor.text(line); }
    void PlaceCaret(int line, int column) override {
        editor.setCursorPosition(line, column);
        long rows = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                             std::max(0L, long(line) - rows / 2));
    }
    // Scintilla's own search over the target, the whole document. findFirst, which its
    // applications call, comes to the same SCI_SEARCHINTARGET over the same range (and,
    // on a hit, selects and scrolls) and takes as long for an absent text; the message
    // alone is timed, which leaves out no part of the search.
    bool Find(const QString& what, bool matchCase) override {
        const QByteArray bytes = what.toUtf8();
        editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS,
                             (unsigned long)(matchCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0));
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL,
                             editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        return editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, uintptr_t(bytes.size()),
                                    bytes.constData()) >= 0;
    }

private:
    QsciScintilla editor;
};

// What a user adds to QPlainTextEdit to see HTML in colour: tags, attribute names,
// quoted values and comments, by regular expressions over each line, a comment's state
// carried to the next line.
class HtmlHighlighter : public QSyntaxHighlighter {
public:
    explicit HtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
        tagFormat.setForeground(Qt::darkBlue);
        tagFormat.setFontWeight(QFont::Bold);
        attributeFormat.setForeground(Qt::darkRed);
        stringFormat.setForeground(Qt::darkGreen);
        commentFormat.setForeground(Qt::gray);
    }

protected:
    void highlightBlock(const QString& text) override {
        for (auto m = tag.globalMatch(text); m.hasNext();) {
            auto t = m.next();
            setFormat(int(t.capturedStart(1)), int(t.capturedLength(1)), tagFormat);
            const QString inside = t.captured(2);
            const int base = int(t.capturedStart(2));
            for (auto a = attribute.globalMatch(inside); a.hasNext();) {
                auto n = a.next();
                setFormat(base + int(n.capturedStart(1)), int(n.capturedLength(1)),
                          attributeFormat);
            }
            for (auto q = quoted.globalMatch(inside); q.hasNext();) {
                auto v = q.next();
                setFormat(base + int(v.capturedStart()), int(v.capturedLength()), stringFormat);
            }
        }
        // Comments last, over anything the tags coloured inside them.
        setCurrentBlockState(0);
        int start = previousBlockState() == 1 ? 0 : int(text.indexOf(commentStart));
        while (start >= 0) {
            const int end = int(text.indexOf(commentEnd, start));
            const int length = end < 0 ? int(text.size()) - start : end - start + 3;
            if (end < 0) setCurrentBlockState(1);
            setFormat(start, length, commentFormat);
            start = end < 0 ? -1 : int(text.indexOf(commentStart, start + length));
        }
    }

private:
    const QRegularExpression tag{QStringLiteral("(</?[A-Za-z][A-Za-z0-9-]*)([^<>]*)>?")};
    const QRegularExpression attribute{QStringLiteral("([A-Za-z_:][A-Za-z0-9_:.-]*)\\s*=")};
    const QRegularExpression quoted{QStringLiteral("\"[^\"]*\"|'[^']*'")};
    const QString commentStart = QStringLiteral("<!--");
    const QString commentEnd = QStringLiteral("-->");
    QTextCharFormat tagFormat, attributeFormat, stringFormat, commentFormat;
};

// Qt's own plain text editor: no colouring, or with `html` the highlighter above.
class PlainTextPeer : public PeerEditor {
public:
    // Long lines run past the window's edge, as in the other editors, not wrapped.
    explicit PlainTextPeer(bool html) {
        editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        if (html) highlighter = std::make_unique<HtmlHighlighter>(editor.document());
    }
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
    QString LineText(int line) const override {
        return editor.document()->findBlockByNumber(line).text();
    }
    void PlaceCaret(int line, int column) override {
        QTextBlock block = editor.document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + std::clamp(column, 0, block.length() - 1));
        editor.setTextCursor(cursor);
        editor.centerCursor();
    }
    // QTextDocument::find from the first position, as a find bar over the widget calls it.
    bool Find(const QString& what, bool matchCase) override {
        const QTextDocument::FindFlags flags =
            matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
        return !editor.document()->find(what, 0, flags).isNull();
    }

private:
    QPlainTextEdit editor;
    std::unique_ptr<HtmlHighlighter> highlighter;
    bool crlf = false;
};

}  // namespace

std::unique_ptr<PeerEditor> MakePeerEditor(const std::string& name) {
    if (name == "qscintilla") return std::make_unique<ScintillaPeer>();
    if (name == "plaintext") return std::make_unique<PlainTextPeer>(false);
    if (name == "plaintext-html") return std::make_unique<PlainTextPeer>(true);
    return nullptr;
}

}  // namespace bench
