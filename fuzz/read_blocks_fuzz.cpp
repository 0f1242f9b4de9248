// A file read from disk through the document's read path in blocks of a few bytes, with
// small limits, a small first block and a line finder that starts at once: the text that
// comes in must be the file's bytes, loaded exactly as a load of the whole bytes at once
// loads them (lines, breaks, encoding), and the read must refuse exactly the files it
// should (a NUL anywhere, a file, line or line count beyond the limits), saying why.
//
// The read takes its blocks from what the file holds: the file starts with some of the
// bytes and the rest is appended a few bytes at a time as each block is reported, so each
// block after the first two is what was appended (a file that grows while it is read).
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/document_read.h"
#include "editor/text/text_buffer.h"
#include "files/text_file.h"
#include "platform/text_encoding.h"

namespace {

std::string steps;  // what the run did, for the failure report

void Printable(const char* label, std::string_view text) {
    std::fprintf(stderr, "%s (%zu bytes):", label, text.size());
    for (unsigned char c : text.substr(0, 400)) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, text.size() > 400 ? " ...\n" : "\n");
}

[[noreturn]] void Fail(const std::string& what, std::string_view file) {
    std::fprintf(stderr, "read in blocks: %s\nsteps: %s\n", what.c_str(), steps.c_str());
    Printable("file", file);
    std::abort();
}

// A folder of this process's own, for the file read.
const std::string& FilePath() {
    static const std::string path = [] {
        char folder[] = "/tmp/tagvane-read-fuzz-XXXXXX";
        if (!::mkdtemp(folder)) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string made = folder;
        std::atexit([] {
            ::unlink((made + "/file.html").c_str());
            ::rmdir(made.c_str());
        });
        return made + "/file.html";
    }();
    return path;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) {
            std::perror("write");
            std::abort();
        }
        bytes.remove_prefix(std::size_t(n));
    }
}

// What the limits and the NUL rule say of a file, counted the plain way.
struct Refusals {
    std::size_t firstNul = std::string::npos;
    bool tooLarge = false;
    bool tooManyLines = false;
    int firstLongLine = 0;  // 1-based; 0 when every line fits
    bool Any() const {
        return firstNul != std::string::npos || tooLarge || tooManyLines || firstLongLine > 0;
    }
};

Refusals RefusalsOf(std::string_view file, const ReadLimits& limits) {
    Refusals r;
    r.firstNul = file.find('\0');
    r.tooLarge = file.size() > limits.maxFileBytes;
    std::uint64_t lines = 1;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\r' || file[i] == '\n') {
            if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') ++i;
            if (length > limits.maxLineBytes && r.firstLongLine == 0) r.firstLongLine = int(lines);
            ++lines;
            length = 0;
            continue;
        }
        ++length;
    }
    if (length > limits.maxLineBytes && r.firstLongLine == 0) r.firstLongLine = int(lines);
    r.tooManyLines = lines > limits.maxLines;
    return r;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The refusal the read gave must be one the file deserves, with the right detail.
void CheckRefusal(const std::string& error, const Refusals& r, std::string_view file) {
    if (StartsWith(error, "it contains NUL bytes")) {
        if (r.firstNul == std::string::npos) Fail("a NUL refusal without a NUL", file);
        const std::string at = "(the first at offset " + std::to_string(r.firstNul) + ")";
        if (error.find(at) == std::string::npos) Fail("the NUL's offset: " + error, file);
    } else if (StartsWith(error, "it is larger than the editor can hold")) {
        if (!r.tooLarge) Fail("a size refusal of a file within the size: " + error, file);
    } else if (StartsWith(error, "it has more lines than the editor can hold")) {
        if (!r.tooManyLines) Fail("a line count refusal of few lines: " + error, file);
    } else if (StartsWith(error, "line ")) {
        if (r.firstLongLine == 0) Fail("a line refusal with no line too long: " + error, file);
        if (!StartsWith(error, "line " + std::to_string(r.firstLongLine) + " "))
            Fail("not the first line too long: " + error, file);
    } else {
        Fail("an unexpected error: " + error, file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    ReadOptions options;
    options.firstBlockBytes = in.ConsumeIntegralInRange<std::size_t>(0, 9);
    // Each limit is either the default or small enough to be reached.
    ReadLimits& limits = options.limits;
    const std::uint8_t which = in.ConsumeIntegral<std::uint8_t>();
    if (which & 1) limits.maxFileBytes = in.ConsumeIntegralInRange<std::uint64_t>(0, 40);
    if (which & 2) limits.maxLineBytes = in.ConsumeIntegralInRange<std::uint64_t>(0, 12);
    // A text always has a line, so a limit of none would only be odd.
    if (which & 4) limits.maxLines = in.ConsumeIntegralInRange<std::uint64_t>(1, 8);
    const int cancelAt = (which & 8) ? in.ConsumeIntegralInRange<int>(1, 12) : 0;
    const std::size_t startAt = in.ConsumeIntegralInRange<std::size_t>(0, 24);
    const std::size_t initial = in.ConsumeIntegralInRange<std::size_t>(0, 24);
    std::vector<std::size_t> pieces;
    for (int i = 0; i < 48; ++i) pieces.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 5));
    const std::string all = in.ConsumeRemainingBytesAsString();

    // The file starts with its first bytes; the rest comes as the read reports each block.
    const std::string& path = FilePath();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("open");
        std::abort();
    }
    std::size_t written = std::min(initial, all.size());
    WriteAll(fd, std::string_view(all).substr(0, written));
    steps = "first block " + std::to_string(options.firstBlockBytes) + ", start " +
            std::to_string(written) + ", limits " + std::to_string(limits.maxFileBytes) + "/" +
            std::to_string(limits.maxLineBytes) + "/" + std::to_string(limits.maxLines) +
            ", cancel at " + std::to_string(cancelAt) + ", ahead from " + std::to_string(startAt) +
            "; appended";

    CTextBuffer buffer;
    const std::string before = "what was\r\nthere before\n";
    buffer.LoadWholeText(nullptr, before);
    CTextBuffer::LoadAhead ahead(buffer, startAt);
    const ReadOptions followed = ReadFollowedBy(ahead);
    options.releasing = followed.releasing;
    std::size_t received = 0;
    options.received = [&](std::string& text) {
        if (text.size() <= received) Fail("a block without bytes", all.substr(0, written));
        received = text.size();
        if (std::string_view(text) != std::string_view(all).substr(0, text.size()))
            Fail("the bytes received so far", all.substr(0, written));
        followed.received(text);
    };
    int reports = 0;
    bool cancelled = false;
    std::size_t nextPiece = 0;
    std::uint64_t lastDone = 0;
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        ++reports;
        if (done != received || done <= lastDone || total < done ||
            total != std::max<std::uint64_t>(std::min(initial, all.size()), done))
            Fail("progress " + std::to_string(done) + " of " + std::to_string(total),
                 all.substr(0, written));
        lastDone = done;
        if (written < all.size() && nextPiece < pieces.size()) {
            const std::size_t n = std::min(pieces[nextPiece++], all.size() - written);
            WriteAll(fd, std::string_view(all).substr(written, n));
            written += n;
            steps += " " + std::to_string(n);
        }
        if (reports == cancelAt) cancelled = true;
        return !cancelled;
    };

    std::string bytes = "untouched";
    std::string error;
    const ReadStatus status = ReadDocumentBytes(path, bytes, error, options);
    ::close(fd);
    const std::string_view file = std::string_view(all).substr(0, written);
    const Refusals refusals = RefusalsOf(file, limits);

    if (status != ReadStatus::Read) {
        if (bytes != "untouched") Fail("the bytes changed by a read that did not end", file);
        if (status == ReadStatus::Cancelled) {
            if (!cancelled || error != "cancelled") Fail("a cancel not asked for: " + error, file);
        } else {
            CheckRefusal(error, refusals, file);
        }
        // The buffer keeps what it had.
        if (buffer.GetWholeText() != before) Fail("the text before the read", file);
        return 0;
    }
    if (cancelled) Fail("a read that went on after a cancel", file);
    if (refusals.Any()) Fail("a file read that should have been refused", file);
    if (bytes != file) Fail("the bytes read", file);

    buffer.TakeWholeText(nullptr, std::move(bytes), true, &ahead);
    CTextBuffer whole;
    whole.LoadWholeText(nullptr, file);
    if (buffer.GetWholeText() != file) Fail("the text loaded", file);
    if (buffer.LineCount() != whole.LineCount()) Fail("line count", file);
    for (int y = 0; y < whole.LineCount(); ++y) {
        if (buffer.Line(y) != whole.Line(y)) Fail("line " + std::to_string(y), file);
        if (buffer.LineBreakAt(y) != whole.LineBreakAt(y))
            Fail("the break of line " + std::to_string(y), file);
    }
    if (buffer.Encoding() != whole.Encoding()) Fail("encoding", file);
    if (buffer.Encoding() != DetectEncoding(file)) Fail("encoding of the bytes", file);
    if (buffer.LineBreakStyle() != whole.LineBreakStyle()) Fail("line-break style", file);
    if (buffer.IsTextModified() || buffer.CanUndo()) Fail("history after the load", file);
    return 0;
}
