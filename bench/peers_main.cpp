// The same measures as tagvane_bench takes of our editor, taken of other editor widgets
// (QScintilla with its HTML lexer, QPlainTextEdit plain and with a small HTML highlighter),
// each set up as its users run it, so scripts/bench can show them side by side. One fresh
// process per run; prints "name<TAB>value<TAB>unit" lines.
//
// Usage: tagvane_peers_bench --peer qscintilla|plaintext|plaintext-html
//        [--measure all|open|search] FILE
//
// The window is driven as the view harness drives ours: 1000 x 700 on the offscreen
// platform, shown and focused; a key is a press and a release sent to the focus widget,
// and "painted" means the pending update requests were handed over, which paints only
// the areas the key made invalid.
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "peer_editors.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kKeystrokes = 200;
constexpr int kEnters = 50;
constexpr qint64 kPasteBytes = 10 * 1024 * 1024;
// A widget whose keys take a second or more in a large file would keep a run busy for
// many minutes: past this much time, after a few keys, the keys timed so far stand.
constexpr double kKeysBudgetMs = 10000.0;
constexpr int kKeysAtLeast = 10;
// The absent text our own F3 rows look for, searched for a few times; a widget that takes
// seconds a search stops once this much time has gone, after at least three and at an odd
// count (so that the median is one of the searches, not the slower of the middle two).
const char* const kAbsent = "tagvane-absent";
constexpr int kSearches = 5;
constexpr int kSearchesAtLeast = 3;
constexpr double kSearchBudgetMs = 5000.0;

using bench::Maximum;
using bench::Median;
using bench::MillisecondsSince;

void Print(const char* name, double value, const char* unit) {
    std::printf("%s\t%.3f\t%s\n", name, value, unit);
    std::fflush(stdout);
}

long long ResidentBytes() {
    long total = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &total, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return (long long)resident * sysconf(_SC_PAGESIZE);
}

// Reads `size` bytes at `offset` of the file (all of it when size < 0).
QByteArray ReadFile(const QString& path, qint64 offset = 0, qint64 size = -1) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(2);
    }
    if (size < 0) size = file.size() - offset;
    QByteArray bytes(size, Qt::Uninitialized);
    file.seek(offset);
    if (file.read(bytes.data(), size) != size) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return bytes;
}

// Counts the paint events of the viewport and the pixel area they covered, so a run
// can show how much each key painted.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += (long long)r.width() * r.height();
        return false;
    }
    long long area = 0;
};

class PeerWindow {
public:
    explicit PeerWindow(std::unique_ptr<bench::PeerEditor> editor) : peer(std::move(editor)) {
        QWidget* w = peer->Widget();
        w->resize(kWidth, kHeight);
        w->show();
        // Nothing is painted before the window system reports the window exposed.
        for (auto start = Clock::now(); !(w->windowHandle() && w->windowHandle()->isExposed()) &&
                                        Clock::now() - start < std::chrono::seconds(5);)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::setActiveWindow(w);
        w->setFocus();
        Viewport()->installEventFilter(&counter);
        PaintAll();
        PaintPending();
    }

    bench::PeerEditor& Peer() { return *peer; }

    QWidget* Viewport() {
        auto* area = qobject_cast<QAbstractScrollArea*>(peer->Widget());
        return area ? area->viewport() : peer->Widget();
    }
    void PaintPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
    void PaintAll() { Viewport()->repaint(); }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString()) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = peer->Widget();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
    }

    // A key, timed until what it changed is painted.
    double TimedKeyMs(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = QString()) {
        auto start = Clock::now();
        Key(key, modifiers, text);
        PaintPending();
        return MillisecondsSince(start);
    }

    void PlaceCaretMidFile(bool atLineStart = false) {
        const int line = peer->LineCount() / 2;
        peer->PlaceCaret(line, atLineStart ? 0 : int(peer->LineText(line).size()) / 2);
        PaintPending();
    }

    // Just after "<d" of the first "<div" from a few lines below the middle, where our own
    // benchmark types in a tag's name.
    void PlaceCaretInTagName() {
        const int from = peer->LineCount() / 2 + 3;
        for (int line = from; line < peer->LineCount() && line < from + 10000; ++line) {
            const qsizetype at = peer->LineText(line).indexOf(QLatin1String("<div"));
            if (at >= 0) {
                peer->PlaceCaret(line, int(at) + 2);
                PaintPending();
                return;
            }
        }
        PlaceCaretMidFile();
    }

    double TakePaintedRows() {
        double rows = double(counter.area) / std::max(1, Viewport()->width());
        counter.area = 0;
        return rows;
    }

private:
    std::unique_ptr<bench::PeerEditor> peer;
    PaintCounter counter;
};

// Reading the file and setting it into the widget, until the window is painted; and
// what the process holds more afterwards, the read buffer freed.
void MeasureOpen(PeerWindow& w, const QString& path) {
    long long before = ResidentBytes();
    auto start = Clock::now();
    {
        QByteArray bytes = ReadFile(path);
        w.Peer().SetWholeText(bytes);
    }
    auto set = Clock::now();
    w.PaintAll();
    w.PaintPending();
    Print("open", MillisecondsSince(start), "ms");
    Print("first paint", MillisecondsSince(set), "ms");
    Print("RSS added by the open", double(ResidentBytes() - before) / (1024.0 * 1024.0), "MiB");
    Print("lines", w.Peer().LineCount(), "lines");
}

void MeasureTextEnd(PeerWindow& w) {
    Print("Ctrl+End to painted", w.TimedKeyMs(Qt::Key_End, Qt::ControlModifier), "ms");
    w.Key(Qt::Key_Home, Qt::ControlModifier);
    w.PaintPending();
}

void MeasureKeys(PeerWindow& w, const char* label, int count, bool enter, bool inTagName = false) {
    if (inTagName)
        w.PlaceCaretInTagName();
    else
        w.PlaceCaretMidFile();
    w.TakePaintedRows();
    std::vector<double> keys;
    keys.reserve(std::size_t(count));
    double spent = 0;
    for (int i = 0; i < count && (i < kKeysAtLeast || spent < kKeysBudgetMs); ++i) {
        double ms =
            enter ? w.TimedKeyMs(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"))
                  : w.TimedKeyMs(Qt::Key_A + i % 26, Qt::NoModifier, QString(QChar('a' + i % 26)));
        keys.push_back(ms * 1000.0);
        spent += ms;
    }
    std::string p = label;
    Print((p + ", median").c_str(), Median(keys), "us");
    Print((p + ", maximum").c_str(), Maximum(keys), "us");
    Print((p + ", keys timed").c_str(), double(keys.size()), "keys");
    Print((p + ", painted rows per key").c_str(), w.TakePaintedRows() / double(keys.size()), "px");
}

// The search the F3 rows time in our editor: an absent text, over the whole text from its
// start, in the case written and in any case.
void MeasureSearch(PeerWindow& w) {
    const QString what = QString::fromLatin1(kAbsent);
    for (bool matchCase : {true, false}) {
        std::vector<double> times;
        double spent = 0;
        for (int i = 0;
             i < kSearches && (i < kSearchesAtLeast || i % 2 == 0 || spent < kSearchBudgetMs);
             ++i) {
            auto start = Clock::now();
            const bool found = w.Peer().Find(what, matchCase);
            const double ms = MillisecondsSince(start);
            if (found) {
                std::fprintf(stderr, "warning: the absent text was found\n");
                return;
            }
            times.push_back(ms);
            spent += ms;
        }
        const std::string p =
            matchCase ? "F3, absent text, match case" : "F3, absent text, any case";
        Print((p + ", median").c_str(), Median(times), "ms");
        Print((p + ", searches timed").c_str(), double(times.size()), "searches");
    }
}

// The middle 10 MiB of the file (all of a smaller one), pasted with Ctrl+V at the start
// of the middle line and then undone with Ctrl+Z.
void MeasurePaste(PeerWindow& w, const QString& path) {
    qint64 size = QFile(path).size();
    qint64 count = std::min(size, kPasteBytes);
    QApplication::clipboard()->setText(
        QString::fromUtf8(ReadFile(path, (size - count) / 2, count)));

    w.PlaceCaretMidFile(true);
    long long length = w.Peer().Length();
    Print("paste of 10 MiB to painted", w.TimedKeyMs(Qt::Key_V, Qt::ControlModifier), "ms");
    if (w.Peer().Length() <= length) std::fprintf(stderr, "warning: Ctrl+V pasted nothing\n");
    Print("undo of the paste to painted", w.TimedKeyMs(Qt::Key_Z, Qt::ControlModifier), "ms");
    if (w.Peer().Length() != length)
        std::fprintf(stderr, "warning: Ctrl+Z did not undo exactly the paste\n");
}

// The widget's text written as a save writes it: to bytes, written, synced to disk.
void MeasureSave(PeerWindow& w, const QString& path) {
    std::string out = path.toStdString() + ".peer-save";
    auto start = Clock::now();
    QByteArray bytes = w.Peer().TextForSave();
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        ok = n > 0;
        done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    double ms = MillisecondsSince(start);
    ::unlink(out.c_str());
    if (!ok) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), std::strerror(errno));
        return;
    }
    Print("save", ms, "ms");
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tagvane_peers_bench --peer qscintilla|plaintext|plaintext-html"
                 " [--measure all|open|search] FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string peerName;
    std::string measure = "all";
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--peer" && i + 1 < argc)
            peerName = argv[++i];
        else if (arg == "--measure" && i + 1 < argc)
            measure = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && path.empty())
            path = arg;
        else
            return Usage();
    }
    if (path.empty() || (measure != "all" && measure != "open" && measure != "search"))
        return Usage();

    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    auto editor = bench::MakePeerEditor(peerName);
    if (!editor) return Usage();
    PeerWindow w(std::move(editor));
    const QString file = QString::fromStdString(path);

    MeasureOpen(w, file);
    if (measure == "open") return 0;
    if (measure == "search") {
        MeasureSearch(w);
        return 0;
    }
    // Ctrl+End first, while nothing below the first page has been coloured.
    MeasureTextEnd(w);
    // On the text as it was read, as our own search is timed; searching colours nothing.
    MeasureSearch(w);
    MeasureKeys(w, "typing file middle", kKeystrokes, false);
    MeasureKeys(w, "typing in a tag name", kKeystrokes, false, true);
    MeasureKeys(w, "Enter file middle", kEnters, true);
    MeasurePaste(w, file);
    MeasureSave(w, file);
    return 0;
}
