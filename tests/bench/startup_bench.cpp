// Start-up cost of the console: time from the start of the Qt side to the first frame on screen
// (the console comes up on the overview page), as a ratio to an empty 1280 x 800 Qt window (goal
// at most 2.5x), with where the time goes, and beside it the same window showing one line of text
// in the UI font (the least any text costs); resident memory once the first full synchronisation
// with a mixer has finished; and the CPU the connected console takes while it idles on the layer
// page's 16-strip view with the meters streaming (goal at most 3 % of one core). The console's
// window is the one the program shows: its canvas drawn through the window's scale (1:1 here, and
// for the idle figure also 1.35, the first window on a 1920 x 1080 screen). Each
// measurement runs in its own child process so that neither inherits the other's memory. The mixer is the
// simulator, on loopback.
//
// Run inside a private network namespace:
//   unshare -n sh -c 'ip link set lo up && QT_QPA_PLATFORM=offscreen build-release/startup_bench'
// The simulator's headers use "emit" as a name, which Qt defines as a macro: include them first.
#include "sim/sim_server.h"

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/console/app_qt.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "app/protocol/transport.h"
#include "platform/qt/window.h"
#include "ui/framework/resources.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Named moments of the start-up, in order, for the breakdown.
inline constexpr int MARKS = 8;
struct Mark {
    char what[48];
    double at_ms;
};

struct Figures {
    double first_frame_ms = -1;
    double synced_ms = -1;
    long rss_kib = -1;
    double idle_cpu_pct = -1;
    int marks = 0;
    Mark mark[MARKS];
};

void mark(Figures& f, const char* what, double at_ms) {
    if (f.marks == MARKS) return;
    Mark& m = f.mark[f.marks++];
    std::snprintf(m.what, sizeof m.what, "%s", what);
    m.at_ms = at_ms;
}

double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long rss_kib() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long pages = 0, resident = 0;
    int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Notes the first paint of any widget, and when it began.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(Clock::time_point t0) : t0_(t0) {}
    bool painted = false;
    double began_ms = -1;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint || painted) return false;
        painted = true;
        began_ms = ms_since(t0_);
        return false;
    }

private:
    Clock::time_point t0_;
};

// The bare window, and the least a window showing text costs: the same window with one line in
// the UI font, the font prepared as the console prepares it. What the console spends beyond the
// second is its own.
Figures run_window(bool one_line) {
    Figures f;
    auto t0 = Clock::now();
    int argc = 1;
    char arg0[] = "startup_bench";
    char* argv[] = {arg0, nullptr};
    if (one_line) ui_fonts_preload();
    QApplication app(argc, argv);
    QWidget w;
    if (one_line) {
        ui_fonts_init();
        auto* line = new QLabel(QString::fromUtf8("通道1 -∞ dB"), &w);
        line->setFont(ui_font_16());
        line->move(8, 8);
    }
    FirstPaint fp(t0);
    app.installEventFilter(&fp);
    w.resize(1280, 800);
    w.show();
    while (!fp.painted && ms_since(t0) < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.first_frame_ms = ms_since(t0);
    f.rss_kib = rss_kib();
    return f;
}

Figures run_console(QSize window) {
    Figures f;
    auto t0 = Clock::now();
    int argc = 1;
    char arg0[] = "startup_bench";
    char* argv[] = {arg0, nullptr};
    ui_fonts_preload(); // as the console's main does, before anything else
    QApplication app(argc, argv);
    mark(f, "QApplication", ms_since(t0));
    QWidget* canvas = host_canvas_create();
    HostWindowOptions place;
    place.size = window;
    ConsoleWindow* win = host_window_create(canvas, place);
    if (!win) return f;
    mark(f, "window", ms_since(t0));
    FirstPaint fp(t0); // any widget of the window: the pages cover the window itself
    app.installEventFilter(&fp);
    AppOptions options;
    options.connect = "127.0.0.1";
    // The start-up's own log lines tell how far it got.
    log_set_sink([&](std::string_view line) {
        if (line.find("local device") != std::string_view::npos) mark(f, "local probe", ms_since(t0));
        if (line.find("parse cmdline finished") != std::string_view::npos)
            mark(f, "command line", ms_since(t0));
    });
    // The UI font (a CJK face of several MB) is loaded once; doing it here splits it off app_init.
    ui_fonts_init();
    mark(f, "UI font", ms_since(t0));
    app_init(argc, argv, canvas, options);
    log_set_sink(nullptr);
    mark(f, "app_init (pages built)", ms_since(t0));
    while (ms_since(t0) < 30000) {
        main_loop_step();
        if (fp.painted && f.first_frame_ms < 0) f.first_frame_ms = ms_since(t0);
        if (dc_read_finished() && f.first_frame_ms >= 0) break;
    }
    // Until the paint begins: layouts, the queued calls of the shown pages; then the drawing.
    mark(f, "first paint begins", fp.began_ms);
    mark(f, "first frame", f.first_frame_ms);
    if (dc_read_finished()) {
        f.synced_ms = ms_since(t0);
        f.rss_kib = rss_kib();
        // Idle on the 16-strip view with the simulator's meters streaming: one second to settle,
        // then five measured.
        select_layer(2);
        for (auto t = Clock::now(); ms_since(t) < 1000;) main_loop_step();
        const double c0 = cpu_ms();
        const auto w0 = Clock::now();
        while (ms_since(w0) < 5000) main_loop_step();
        f.idle_cpu_pct = (cpu_ms() - c0) / ms_since(w0) * 100.0;
    }
    link_close();
    delete win;
    delete canvas;
    return f;
}

// Runs fn in a child process and brings its figures back through a pipe.
template <typename Fn>
Figures in_child(Fn fn) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Figures f = fn();
        ssize_t n = write(fds[1], &f, sizeof f);
        close(fds[1]);
        _exit(n == sizeof f ? 0 : 1);
    }
    close(fds[1]);
    Figures f;
    ssize_t n = read(fds[0], &f, sizeof f);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return n == sizeof f ? f : Figures{};
}

} // namespace

int main() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    SimServerConfig cfg;
    cfg.bind_addrs = {"127.0.0.1"};
    cfg.port = 8086; // where the console looks (start-up resets the link's ports); a private namespace's own
    SimServer sim(cfg, SimMixer{});
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }

    Figures empty = in_child([] { return run_window(false); });
    Figures one_line = in_child([] { return run_window(true); });
    Figures console = in_child([] { return run_console(QSize(HOST_CANVAS_W, HOST_CANVAS_H)); });
    // The first window on a 1920 x 1080 screen: the canvas drawn at 1.35.
    Figures scaled = in_child([] { return run_console(QSize(1728, 1080)); });
    sim.stop();

    std::printf("%-28s %14s %16s %14s\n", "", "first frame ms", "full sync ms", "resident KiB");
    std::printf("%-28s %14.1f %16s %14ld\n", "empty Qt window 1280x800", empty.first_frame_ms, "-",
                empty.rss_kib);
    std::printf("%-28s %14.1f %16s %14ld\n", "same, one line in UI font", one_line.first_frame_ms, "-",
                one_line.rss_kib);
    std::printf("%-28s %14.1f %16.1f %14ld\n", "console (-connect simulator)", console.first_frame_ms,
                console.synced_ms, console.rss_kib);
    if (console.synced_ms < 0) std::printf("(the console did not finish a full sync in 30 s)\n");
    if (empty.first_frame_ms > 0 && console.first_frame_ms > 0)
        std::printf("first frame, console on the overview / empty window: %.2fx (goal <= 2.5x)\n",
                    console.first_frame_ms / empty.first_frame_ms);
    if (empty.first_frame_ms > 0 && one_line.first_frame_ms > 0)
        std::printf("first frame, one line of text / empty window: %.2fx (what any text costs)\n",
                    one_line.first_frame_ms / empty.first_frame_ms);
    if (one_line.first_frame_ms > 0 && console.first_frame_ms > 0)
        std::printf("first frame, console on the overview / one line of text: %.2fx (goal <= 1.5x)\n",
                    console.first_frame_ms / one_line.first_frame_ms);
    if (console.synced_ms > 0)
        std::printf("full sync after launch: %.1f ms (goal < 150 ms)\n", console.synced_ms);
    std::printf("where the console's first frame time goes:\n");
    double prev = 0;
    for (int i = 0; i < console.marks; ++i) {
        std::printf("  %-26s %8.1f ms (+%.1f)\n", console.mark[i].what, console.mark[i].at_ms,
                    console.mark[i].at_ms - prev);
        prev = console.mark[i].at_ms;
    }
    if (console.idle_cpu_pct >= 0)
        std::printf(
            "idle on the layer page (16 strips, meters streaming): %.2f %% of one core (goal <= 3 %%)\n",
            console.idle_cpu_pct);
    if (scaled.idle_cpu_pct >= 0)
        std::printf("same in a 1728 x 1080 window (canvas at 1.35x): %.2f %% of one core\n",
                    scaled.idle_cpu_pct);
    return 0;
}
