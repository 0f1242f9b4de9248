// The recovery journal against the buffer it follows: random edits of every kind (with
// undo, redo and snapshots of the whole text between them) on a random text of mixed line
// breaks are written as the journal writes them; the journal is then cut at a random byte,
// as a crash would leave it, and read back. What it gives must be the text as of its last
// whole record, byte for byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/journal_format.h"
#include "files/recovery_journal.h"
#include "editor/text/text_buffer.h"

namespace {

// Writes records as the journal's own observer does, noting the text after each.
class Recorder : public CTextEditObserver {
public:
    explicit Recorder(const CTextBuffer& buffer) : buffer(buffer) {}

    void TextInserted(int line, int pos, std::string_view text,
                      const std::vector<std::size_t>& loneCrs) override {
        journal_format::AppendInsert(bytes, 0, line, pos, text, loneCrs);
        Note();
    }
    void TextDeleted(int startLine, int startChar, int endLine, int endChar) override {
        journal_format::AppendDelete(bytes, 0, startLine, startChar, endLine, endChar);
        Note();
    }
    void TextReplaced(const std::vector<CPoint>& at, int oldLength, std::string_view pieces,
                      int pieceLength, bool repeated) override {
        std::vector<journal_format::Point> points;
        for (CPoint p : at) points.push_back({p.x, p.y});
        journal_format::AppendReplace(bytes, 0, points, oldLength, pieces, pieceLength, repeated);
        Note();
    }
    void TextLoaded() override {}

    void Snapshot() {
        const JournalText text = JournalTextOf(buffer);
        std::string before;
        std::string after;
        journal_format::SnapshotRecord(0, text.loneCrs, text.bytes, before, after);
        bytes += before + text.bytes + after;
        Note();
    }

    std::string bytes;
    // After each record: the journal's size then, and the text.
    std::vector<std::pair<std::size_t, std::string>> states;

private:
    void Note() { states.emplace_back(bytes.size(), buffer.GetWholeText()); }
    const CTextBuffer& buffer;
};

std::string Piece(FuzzedDataProvider& data) {
    static const char* const kPieces[] = {"a", "<p>", "\r\n", "\n", "\r", "\xC3\xA9", "\t", "b"};
    std::string text;
    for (int n = data.ConsumeIntegralInRange(1, 4); n > 0; --n)
        text += kPieces[data.ConsumeIntegralInRange(0, 7)];
    return text;
}

CPoint Anywhere(FuzzedDataProvider& data, const CTextBuffer& buffer) {
    const int line = data.ConsumeIntegralInRange(0, buffer.LineCount() - 1);
    return CPoint(data.ConsumeIntegralInRange(0, buffer.LineLength(line)), line);
}

[[noreturn]] void Fail(const char* what, std::size_t cut, const std::string& got,
                       const std::string& wanted) {
    std::fprintf(
        stderr,
        "journal and buffer differ: %s at cut %zu\n  got    %zu bytes\n  wanted %zu bytes\n", what,
        cut, got.size(), wanted.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    FuzzedDataProvider data(input, size);
    // The file: a few random pieces with mixed breaks.
    std::string file;
    for (int n = data.ConsumeIntegralInRange(0, 8); n > 0; --n) file += Piece(data);

    CTextBuffer buffer;
    buffer.LoadWholeText(nullptr, file);
    Recorder recorder(buffer);
    recorder.bytes = std::string(journal_format::kMagic);
    journal_format::Header header;
    header.path = data.ConsumeRandomLengthString(40);
    journal_format::AppendRecord(recorder.bytes, journal_format::RecordType::Header,
                                 journal_format::HeaderPayload(header));
    const std::size_t headerEnd = recorder.bytes.size();
    recorder.states.emplace_back(headerEnd, file);
    buffer.SetEditObserver(&recorder);

    for (int step = 0; step < 60 && data.remaining_bytes() > 0; ++step) {
        switch (data.ConsumeIntegralInRange(0, 6)) {
            case 0:
            case 1: {
                const CPoint at = Anywhere(data, buffer);
                int endLine = 0;
                int endChar = 0;
                buffer.InsertString(nullptr, at.y, at.x, Piece(data), endLine, endChar);
                break;
            }
            case 2: {
                CPoint a = Anywhere(data, buffer);
                CPoint b = Anywhere(data, buffer);
                if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
                buffer.DeleteRange(nullptr, a.y, a.x, b.y, b.x);
                break;
            }
            case 3: {
                std::vector<CPoint> at;
                for (int line = 0; line < buffer.LineCount(); ++line) {
                    const std::string_view text = buffer.Line(line);
                    for (std::size_t p = text.find('a'); p != std::string_view::npos;
                         p = text.find('a', p + 1))
                        at.push_back(CPoint(int(p), line));
                }
                if (!at.empty())
                    buffer.ReplaceOccurrences(nullptr, at, 1, data.ConsumeBool() ? "xyz" : "");
                break;
            }
            case 4: {
                CPoint caret;
                buffer.Undo(caret);
                break;
            }
            case 5: {
                CPoint caret;
                buffer.Redo(caret);
                break;
            }
            default:
                recorder.Snapshot();
                break;
        }
    }
    buffer.SetEditObserver(nullptr);
    if (buffer.GetWholeText() != recorder.states.back().second)
        Fail("the last state", recorder.bytes.size(), recorder.states.back().second,
             buffer.GetWholeText());

    // A crash cuts the journal anywhere; the whole one is a cut at its end.
    const std::size_t cut =
        data.ConsumeBool() ? recorder.bytes.size()
                           : data.ConsumeIntegralInRange<std::size_t>(0, recorder.bytes.size());
    journal_format::Contents contents;
    const bool read =
        journal_format::Parse(std::string_view(recorder.bytes).substr(0, cut), contents);
    if (!read) {
        if (cut >= headerEnd) Fail("a whole header not read", cut, "", "");
        return 0;
    }
    std::string wanted = file;
    for (const auto& [end, text] : recorder.states)
        if (end <= cut) wanted = text;
    std::string text;
    std::string error;
    if (!RecoveredText(contents, file, text, error)) {
        std::fprintf(stderr, "journal refused: %s\n", error.c_str());
        Fail("a journal that does not replay", cut, "", wanted);
    }
    if (text != wanted) Fail("the replayed text", cut, text, wanted);
    return 0;
}
