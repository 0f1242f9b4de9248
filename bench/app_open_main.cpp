// Opening a large file in the real main window, as a user does: the time from the
// program's start to the first painted row of the source face, and the process memory
// five seconds later. Each run is a fresh process (scripts/bench runs it three times);
// with --floor it measures what the open is compared with instead: reading the file and
// copying it once into new memory.
//
// Usage: tagvane_app_open_bench [--floor] FILE
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/tagvane_app.h"
#include "app/webengine_setup.h"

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

int Floor(const char* path) {
    const Clock::time_point start = Clock::now();
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 2;
    std::fseek(f, 0, SEEK_END);
    const std::size_t size = std::size_t(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    std::unique_ptr<char[]> data(new char[size]);
    const std::size_t got = std::fread(data.get(), 1, size, f);
    std::fclose(f);
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), data.get(), got);
    std::printf("floor_ms %.1f\n", MillisecondsSince(start));
    // Keeps the copy from being optimised away.
    return copy[size / 2] == 0x7F ? 1 : 0;
}

// Stamps the end of the first paint of a text view's viewport: the watched object paints
// inside the filter, so the time taken includes the paint itself.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(Clock::time_point start) : start(start) {}
    double Milliseconds() const { return milliseconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (milliseconds >= 0 || event->type() != QEvent::Paint || inside) return false;
        QObject* area = watched->parent();
        if (!area || !area->inherits("TextViewWidget")) return false;
        if (static_cast<QAbstractScrollArea*>(area)->viewport() != watched) return false;
        inside = true;
        QApplication::sendEvent(watched, event);
        inside = false;
        milliseconds = MillisecondsSince(start);
        return true;
    }

private:
    Clock::time_point start;
    double milliseconds = -1;
    bool inside = false;
};

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    if (argc == 3 && std::strcmp(argv[1], "--floor") == 0) return Floor(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--floor] FILE\n", argv[0]);
        return 2;
    }
    PrepareWebEngine();
    QApplication qapp(argc, argv);
    FirstPaint firstPaint(start);
    qapp.installEventFilter(&firstPaint);
    long rssKiB = 0;
    {
        CTagvaneApp app;
        if (!app.InitInstance(QStringList{QString::fromLocal8Bit(argv[1])})) return 1;
        QTimer::singleShot(5000, [&] {
            rssKiB = ResidentKiB();
            QApplication::quit();
        });
        QApplication::exec();
        app.ExitInstance();
    }
    if (firstPaint.Milliseconds() < 0) {
        std::fprintf(stderr, "no source row was painted\n");
        return 1;
    }
    std::printf("first_paint_ms %.1f\nrss_kib %ld\n", firstPaint.Milliseconds(), rssKiB);
    return 0;
}
