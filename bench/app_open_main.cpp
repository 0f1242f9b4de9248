// Opening a large file in the real main window, as a user does, each run a fresh process
// (scripts/bench runs each three times):
//   FILE            from the command line: the time from the program's start to the
//                   first painted row of the source face and to its first paint with the
//                   whole text in, and the process memory ten seconds after the start;
//   --open FILE     through File > Open once the empty program is up and painted: the
//                   same times from the command, and the process memory before it and
//                   ten seconds after it;
//   --core FILE     what the window's open is compared with: the core's open of the
//                   file into a text buffer, and nothing else;
//   --floor FILE    reading the file with read(2) into new memory, and nothing else.
//
//   --reload FILE   the file read again over an edited text (Reload), once it is open
// Usage: tagvane_app_open_bench [--open | --core | --floor | --reload] FILE
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/document/tagvane_doc.h"
#include "app/preview/webengine_setup.h"
#include "app/tagvane_app.h"
#include "editor/text/text_buffer.h"
#include "editor/view/document_coloring.h"
#include "files/text_file.h"
#include "html/html_coloring.h"
#include "options/syntax_settings.h"
#include "read_fresh.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long ResidentKiB() {
    long total = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &total, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Reads the file once, untimed: its pages may have left the page cache since it was last
// read (a virtual machine's host takes them back within seconds), and every figure here is
// of a file read from memory, as the floors in the other benchmark are.
void WarmUp(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return;
    static char block[1 << 20];
    while (std::fread(block, 1, sizeof block, f) == sizeof block) {
    }
    std::fclose(f);
}

int Floor(const char* path) {
    const Clock::time_point start = Clock::now();
    std::size_t done = 0;
    const std::unique_ptr<char[]> data = bench::ReadFresh(path, done);
    if (!data) return 2;
    std::printf("floor_ms %.1f\n", MillisecondsSince(start));
    // Keeps the read from being optimised away.
    return done > 0 && data[done / 2] == 0x7F ? 1 : 0;
}

// The core's open alone, in a process of its own like the window's open: the buffer with
// the HTML parse state the source window attaches, which parses the lines in the load.
int CoreOpen(const char* path) {
    const Clock::time_point start = Clock::now();
    SyntaxSettings settings;
    settings.SetDefaults();
    CTextBuffer buffer;
    buffer.InitEmpty();
    auto state = CDocumentColoring::Share(buffer, std::make_shared<CHtmlColoring>(settings));
    std::string error;
    if (!LoadDocumentFile(buffer, nullptr, path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("core_open_ms %.1f\n", MillisecondsSince(start));
    return 0;
}

// Stamps the end of the first paint of a source view's viewport after `Arm`, and the end
// of the first one after `Opened` (the whole text in): the watched object paints inside
// the filter, so the time taken includes the paint itself. A large file shows its first
// lines while the rest is read, so the first paint can come before the open ends.
class FirstPaint : public QObject {
public:
    // Paints count from now on, of views made from now on; times are taken from `from`.
    void Arm(Clock::time_point from) {
        start = from;
        armed = true;
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->inherits("TextViewWidget")) before.insert(widget);
    }
    // The open has returned: the next paint shows the whole text in.
    void Opened() { opened = true; }
    double Milliseconds() const { return milliseconds; }
    double WholeMilliseconds() const { return wholeMilliseconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!armed || wholeMilliseconds >= 0 || event->type() != QEvent::Paint || inside)
            return false;
        QObject* area = watched->parent();
        if (!area || !area->inherits("TextViewWidget") || before.contains(area)) return false;
        if (static_cast<QAbstractScrollArea*>(area)->viewport() != watched) return false;
        inside = true;
        QApplication::sendEvent(watched, event);
        inside = false;
        const double now = MillisecondsSince(start);
        if (milliseconds < 0) milliseconds = now;
        if (opened) wholeMilliseconds = now;
        return true;
    }

private:
    Clock::time_point start;
    QSet<QObject*> before;
    bool armed = false;
    bool opened = false;
    double milliseconds = -1;
    double wholeMilliseconds = -1;
    bool inside = false;
};

constexpr int kSettleMs = 10000;

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) WarmUp(argv[argc - 1]);
    const Clock::time_point start = Clock::now();
    const bool throughOpen = argc == 3 && std::strcmp(argv[1], "--open") == 0;
    const bool reload = argc == 3 && std::strcmp(argv[1], "--reload") == 0;
    if (argc == 3 && std::strcmp(argv[1], "--floor") == 0) return Floor(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--core") == 0) return CoreOpen(argv[2]);
    if (argc != 2 && !throughOpen && !reload) {
        std::fprintf(stderr, "usage: %s [--open | --core | --floor | --reload] FILE\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    PrepareWebEngine();
    QApplication qapp(argc, argv);
    FirstPaint firstPaint;
    qapp.installEventFilter(&firstPaint);
    long rssBefore = 0;
    long rssAfter = 0;
    double reloadMs = -1;
    {
        CTagvaneApp app;
        if (reload) {
            if (!app.InitInstance(QStringList{path})) return 1;
            // Once the file is open and painted: an edit, and the file read again over it,
            // as after another program changed it and the user chose Reload.
            QTimer::singleShot(2000, [&] {
                CTagvaneDoc* doc = app.Documents().front().get();
                int endLine = 0;
                int endChar = 0;
                doc->Buffer().InsertString(nullptr, 0, 0, "x", endLine, endChar);
                WarmUp(argv[2]);
                const Clock::time_point from = Clock::now();
                if (!doc->ReloadFromDisk()) QApplication::exit(1);
                reloadMs = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
                QApplication::quit();
            });
            if (QApplication::exec() != 0) return 1;
            app.ExitInstance();
            std::printf("reload_ms %.1f\n", reloadMs);
            return 0;
        }
        if (throughOpen) {
            if (!app.InitInstance(QStringList{})) return 1;
            // Once the empty program has settled, the command File > Open ends in.
            QTimer::singleShot(2000, [&] {
                WarmUp(argv[2]);
                rssBefore = ResidentKiB();
                // Paints of the windows already there, which a slow read lets through, do
                // not count.
                firstPaint.Arm(Clock::now());
                if (!app.OpenDocumentFile(path)) QApplication::exit(1);
                firstPaint.Opened();
                QTimer::singleShot(kSettleMs, [&] {
                    rssAfter = ResidentKiB();
                    QApplication::quit();
                });
            });
        } else {
            firstPaint.Arm(start);
            if (!app.InitInstance(QStringList{path})) return 1;
            firstPaint.Opened();
            QTimer::singleShot(kSettleMs, [&] {
                rssAfter = ResidentKiB();
                QApplication::quit();
            });
        }
        if (QApplication::exec() != 0) return 1;
        app.ExitInstance();
    }
    if (firstPaint.WholeMilliseconds() < 0) {
        std::fprintf(stderr, "no source row was painted\n");
        return 1;
    }
    std::printf("first_paint_ms %.1f\nwhole_paint_ms %.1f\nrss_kib %ld\n",
                firstPaint.Milliseconds(), firstPaint.WholeMilliseconds(), rssAfter);
    if (throughOpen)
        std::printf("rss_before_kib %ld\nrss_added_kib %ld\n", rssBefore, rssAfter - rssBefore);
    return 0;
}
