// Start-up cost of the console: time from the start of the Qt side to the first frame on screen,
// and resident memory once the first full synchronisation with a mixer has finished; next to the
// same figures for an empty 1280 x 800 Qt window. Each measurement runs in its own child process
// so that neither inherits the other's memory. The mixer is the simulator, on loopback.
//
// Run inside a private network namespace:
//   unshare -n sh -c 'ip link set lo up && QT_QPA_PLATFORM=offscreen build-release/startup_bench'
// The simulator's headers use "emit" as a name, which Qt defines as a macro: include them first.
#include "sim/sim_server.h"

#include "app/app_core.h"
#include "app/console/app_qt.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/transport.h"
#include "platform/qt/window.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double first_frame_ms = -1;
    double synced_ms = -1;
    long rss_kib = -1;
};

long rss_kib() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long pages = 0, resident = 0;
    int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Notes the first paint of any widget.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

Figures run_empty() {
    Figures f;
    auto t0 = Clock::now();
    int argc = 1;
    char arg0[] = "startup_bench";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    QWidget w;
    FirstPaint fp;
    app.installEventFilter(&fp);
    w.resize(1280, 800);
    w.show();
    while (!fp.painted && ms_since(t0) < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.first_frame_ms = ms_since(t0);
    f.rss_kib = rss_kib();
    return f;
}

Figures run_console(uint16_t sim_port) {
    Figures f;
    auto t0 = Clock::now();
    link_ports().udp = sim_port;
    int argc = 1;
    char arg0[] = "startup_bench";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    ConsoleWindow* win = host_window_create(1280, 800, true);
    if (!win) return f;
    FirstPaint fp; // any widget of the window: the pages cover the window itself
    app.installEventFilter(&fp);
    AppOptions options;
    options.connect = "127.0.0.1";
    app_init(argc, argv, win, options);
    while (ms_since(t0) < 30000) {
        main_loop_step();
        if (fp.painted && f.first_frame_ms < 0) f.first_frame_ms = ms_since(t0);
        if (dc_read_finished() && f.first_frame_ms >= 0) break;
    }
    if (dc_read_finished()) {
        f.synced_ms = ms_since(t0);
        f.rss_kib = rss_kib();
    }
    link_close();
    delete win;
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
    cfg.port = 0;
    SimServer sim(cfg, SimMixer{});
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    uint16_t port = sim.udp_port();

    Figures empty = in_child([] { return run_empty(); });
    Figures console = in_child([port] { return run_console(port); });
    sim.stop();

    std::printf("%-28s %14s %16s %14s\n", "", "first frame ms", "full sync ms", "resident KiB");
    std::printf("%-28s %14.1f %16s %14ld\n", "empty Qt window 1280x800", empty.first_frame_ms, "-",
                empty.rss_kib);
    std::printf("%-28s %14.1f %16.1f %14ld\n", "console (-connect simulator)", console.first_frame_ms,
                console.synced_ms, console.rss_kib);
    if (console.synced_ms < 0) std::printf("(the console did not finish a full sync in 30 s)\n");
    return 0;
}
