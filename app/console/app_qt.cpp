#include "app/console/app_qt.h"

#include "app/console/shortcuts.h"

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/cmdline.h"
#include "app/console/show_window.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_ids.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/defaults.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_env.h"
#include "app/protocol/link_state.h"
#include "app/protocol/link_stats.h"
#include "app/protocol/media_client.h"
#include "app/protocol/media_player.h"
#include "app/protocol/panel.h"
#include "app/protocol/scene_load.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "app/protocol/wifi_list.h"
#include "app/show_file.h"
#include "platform/posix/host_services.h"
#include "platform/qt/debug_dialog.h"
#include "platform/qt/scene_file.h"
#include "platform/qt/window.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/framework/undo_ui.h"
#include "ui/pages/device_list.h"
#include "ui/pages/headphone_popup.h"
#include "ui/pages/home.h"
#include "ui/pages/layer.h"
#include "ui/pages/network.h"
#include "ui/pages/rename_panel.h"
#include "ui/pages/set_scene.h"
#include "ui/pages/set_sys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QPointer<QWidget> g_touch_blocker;
QPointer<QWidget> g_incompatible;

// Full-screen and transparent: swallows touches while the panel drives the console.
void touch_block(bool on) {
    if (!on) {
        if (g_touch_blocker) delete g_touch_blocker.data();
        return;
    }
    QWidget* screen = ui_screen();
    if (g_touch_blocker || !screen) return;
    auto* w = new QWidget(screen);
    w->setGeometry(screen->rect());
    w->setProperty("ui_ignore_layout", true);
    w->show();
    w->raise();
    g_touch_blocker = w;
}

// The notice that the answering mixer is not ours; it cannot be closed.
void incompatible_notice() {
    QWidget* screen = ui_screen();
    if (!screen || g_incompatible) return;
    auto* back = new UiBox(screen);
    back->bg = QColor(0, 0, 0, 204);
    back->setGeometry(screen->rect());
    back->setProperty("ui_ignore_layout", true);
    auto* lay = new QVBoxLayout(back);
    auto* label =
        new QLabel(QString::fromUtf8(tr("Your device is experiencing connection issues.\nThis may be due to "
                                        "outdated browser cache.\nYou can clear your browser cache and try "
                                        "reconnecting to resolve this problem.")),
                   back);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ui_font_20());
    label->setStyleSheet("QLabel { color: #ffffff; background: #000000; padding: 32px;"
                         " border: 1px solid #636163; border-radius: 8px; }");
    lay->addWidget(label, 0, Qt::AlignCenter);
    back->show();
    back->raise();
    g_incompatible = back;
}

bool player_is_current() {
    PageObj* cur = page_host_current(home_host());
    return cur && cur->id() == PAGE_PLAYER;
}

void install_core_ops() {
    AppCoreOps& ops = app_core_ops();
    ops.link_type = [] { return int(link_type); };
    ops.link_open = [] { link_open(); };
    ops.link_close = [] { link_close(); };
    ops.send_hello = [] { hello_send(); };
    ops.send_layer_query = [] { text_query("LAYER="); };
    ops.dc_request = [](uint16_t id) { dc_request(id); };
    ops.dc_request_range = [](uint16_t a, uint16_t b) { dc_request_range(a, b); };
    ops.dc_request_all = [] { dc_request_all(); };
    ops.devlist_exists = [] { return devlist_exists(); };
}

// The wheel drives panel encoder 2: encoder steps are negative away from the user, which the
// panel takes as +1.
void wheel_to_encoder(int steps) {
    int panel_step = steps < 0 ? 1 : -1;
    for (int i = 0; i < std::abs(steps); ++i) panel_encoder(2, int16_t(panel_step));
}

// Asked at every full-read completion and light update: it must never build a page (a new page
// would start its timers and reads behind the operator's back).
bool page_shown(int id) {
    return page_find_shown(page_root(), uint16_t(id)) != nullptr;
}

int page_shown_channel(int id) {
    PageObj* p = page_find_shown(page_root(), uint16_t(id));
    return p ? p->channel() : -1;
}

QElapsedTimer g_run_clock;
AppOptions g_options;
bool g_screenshot_done = false;
OpenTarget g_open;
bool g_open_pending = false;

// The synchronised values are there: after the first full read, or at once without a mixer.
bool values_ready() {
    return g_options.demo || g_options.offline || dc_read_finished();
}

void open_check() {
    if (!g_open_pending || !values_ready()) return;
    g_open_pending = false;
    open_target_run(g_open);
}

// A run that was only kept alive for its picture (-quit-after) ends once the picture is written.
void take_screenshot_and_quit() {
    app_screenshot(app_screenshot_source(g_options), g_options.screenshot);
    if (g_options.quit_after_ms >= 0) quit_requested = true;
}

void screenshot_check() {
    if (g_options.screenshot.empty() || g_screenshot_done || !values_ready()) return;
    if (!g_options.open.empty()) {
        // The opened page's own reads (values and names) answered and the link shown as up (in demo nothing
        // is read and nothing is linked), then a moment to draw.
        if (g_open_pending || (!g_options.demo && !g_options.offline &&
                               (dc_read_any() || dc_name_reads_any() || !home_link_online())))
            return;
        g_screenshot_done = true;
        QTimer::singleShot(300, [] { take_screenshot_and_quit(); });
        return;
    }
    // One more second for the pages to redraw with the synchronised values.
    g_screenshot_done = true;
    QTimer::singleShot(1000, [] { take_screenshot_and_quit(); });
}

// Lets the mixer know the player is free again before the link goes: the claim's write gets a
// short while to be sent and answered.
void release_player() {
    player_quit();
    for (int i = 0; i < 10 && dc_send_pending(PARAM_PLAYER_CLAIM); ++i) {
        sem_wait(loop_sem, 20);
        link_poll();
    }
}

} // namespace

void app_install_ui_hooks() {
    UiHooks& h = ui_hooks();
    h.notify_param = [](uint16_t id, uint16_t v) { page_notify_param(page_home(), id, v, false, true); };
    h.notify_param_report = h.notify_param;
    h.notify_name = [](int strip, const std::string& name) {
        page_notify_name(page_home(), uint8_t(strip), name.c_str(), true);
    };
    h.notify_mode_name = [](int n, const std::string& name) {
        page_notify_mode_name(page_home(), uint8_t(n), name.c_str(), true);
    };
    h.toast = [](const std::string& text, uint16_t color, uint32_t ms) {
        toast_show(text.c_str(), color, ms, nullptr, false);
    };
    h.link_state = [](bool on) { home_show_link_state(on); };
    h.incompatible_device = incompatible_notice;
    h.home_page_exists = [] { return page_home() != nullptr; };
    h.headphone_popup_show = [](uint16_t) { headphone_volume_popup_show(); };
    h.channel_icon_count = [] { return res_channel_icon_count(); };
    h.page_is_current = page_shown;
    h.page_channel = page_shown_channel;
    h.layer_page_next_bank = layer_page_next_bank;
    h.player_is_current = player_is_current;
    h.touch_block = touch_block;
    h.network_page_apply_key = network_page_apply_key;
    h.network_saved_notice = network_saved_notice;
    h.wifi_list = [](const uint8_t* data, size_t size, int count) {
        network_page_set_wifi_list(wifi_list_parse(data, size, count));
    };
    set_scene_install_hooks();
    set_sys_install_hooks();
    undo_ui_install_hooks();
    h.page_open = [](int id) {
        if (page_root()) page_open(page_root(), uint16_t(id));
    };
    h.page_notify_open = [](int id, int a, int b, bool deep) {
        if (page_root()) page_notify_open(page_find(page_root(), uint16_t(id)), a, b, deep);
    };
    h.page_notify_key = [](int id, uint16_t key, bool deep) {
        if (page_root()) page_notify_key(page_find(page_root(), uint16_t(id)), key, deep);
    };
    h.page_notify_encoder = [](int id, uint16_t control, int step, bool deep) {
        if (page_root()) page_notify_encoder(page_find(page_root(), uint16_t(id)), control, step, deep);
    };
    HomeActions& ha = home_actions();
    ha.open_overview = open_overview;
    ha.select_layer = select_layer;
    ha.panel_refresh = panel_refresh;
    ha.close_rename_popup = rename_panel_close;
}

bool app_options_take(int* argc, char** argv, AppOptions* out, std::string* error) {
    int w = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= *argc) {
                *error = std::string("missing value for '") + name + "'";
                return nullptr;
            }
            return argv[++i];
        };
        if (std::strcmp(a, "-connect") == 0) {
            const char* v = value(a);
            if (!v) return false;
            in_addr addr{};
            if (inet_pton(AF_INET, v, &addr) != 1) {
                *error = std::string("not an IPv4 address: '") + v + "'";
                return false;
            }
            out->connect = v;
        } else if (std::strcmp(a, "-demo") == 0) {
            out->demo = true;
        } else if (std::strcmp(a, "-offline") == 0) {
            out->offline = true;
            // The file is optional: without one the show is new.
            if (i + 1 < *argc && argv[i + 1][0] != '-') out->show_file = argv[++i];
        } else if (std::strcmp(a, "-v") == 0) {
            out->verbose = true;
        } else if (std::strcmp(a, "-screenshot") == 0) {
            const char* v = value(a);
            if (!v) return false;
            out->screenshot = v;
        } else if (std::strcmp(a, "-open") == 0) {
            const char* v = value(a);
            if (!v) return false;
            out->open = v;
        } else if (std::strcmp(a, "-size") == 0) {
            const char* v = value(a);
            if (!v) return false;
            int width = 0, height = 0;
            char tail = 0;
            if (std::sscanf(v, "%dx%d%c", &width, &height, &tail) != 2 || width < 640 || height < 400 ||
                width > 7680 || height > 4800) {
                *error = std::string("not a window size WxH from 640x400 to 7680x4800: '") + v + "'";
                return false;
            }
            out->width = width;
            out->height = height;
        } else if (std::strcmp(a, "-fullscreen") == 0) {
            out->full_screen = true;
        } else if (std::strcmp(a, "-quit-after") == 0) {
            const char* v = value(a);
            if (!v) return false;
            char* end = nullptr;
            long ms = std::strtol(v, &end, 10);
            if (!end || *end || ms < 0) {
                *error = std::string("not a number of milliseconds: '") + v + "'";
                return false;
            }
            out->quit_after_ms = int(ms);
        } else {
            argv[w++] = argv[i];
        }
    }
    argv[w] = nullptr;
    *argc = w;
    if (out->offline && !out->connect.empty()) {
        *error = "'-offline' runs without a mixer: not with '-connect'";
        return false;
    }
    return true;
}

QWidget* app_screenshot_source(const AppOptions& options) {
    ConsoleWindow* w = host_window();
    if (!w) return nullptr;
    return options.width > 0 ? static_cast<QWidget*>(w) : w->canvas();
}

bool app_screenshot(QWidget* window, const std::string& path) {
    if (!window) return false;
    bool ok = window->grab().save(QString::fromStdString(path), "PNG");
    log_printf("screenshot %s: %s\n", path.c_str(), ok ? "ok" : "failed");
    return ok;
}

void app_init(int argc, char** argv, QWidget* screen, const AppOptions& options) {
    g_options = options;
    std::string open_error;
    g_open_pending = !options.open.empty() && open_target_parse(options.open, &g_open, &open_error);
    core_reset();
    link_stats_verbose = options.verbose;
    // The summary of -v names the ids the mixer never answers, as the write trace names its ids.
    if (trace_writes || options.verbose) {
        id_names_load("id_32ch.h");
        if (id_names_count() == 0) id_names_load("../../app/protocol/id_32ch.h");
        if (trace_writes && id_names_count() != 0)
            log_printf("parse id enum %s!!!!\n",
                       std::strcmp(param_name(4989), "ID_M0_END") == 0 ? "success" : "fail");
    }
    // The file was checked before the window existed; one changed since then is still refused here,
    // and said so: the console then starts a new show rather than none.
    if (options.offline && !options.show_file.empty()) {
        const SceneFileInfo info = show_open(options.show_file);
        if (info.error != SceneFileError::None)
            log_printf("-offline: %s: %s\n", options.show_file.c_str(), info.detail.c_str());
    }
    if (options.offline && show_where() == ShowWhere::None) show_new();
    local_device = local_probe();
    log_printf("local device: %s\r\n", local_device ? "true" : "false");
    app_cmdline(argc, argv);

    ui_fonts_init();
    QApplication::setFont(ui_font_16());
    ui_screen_set(screen);

    page_register(nullptr);
    link_env_install();
    // The media client is initialised (core_reset); its notifications must be in place before the
    // link can deliver the first status frame.
    media_set_callbacks(player_media_callbacks());
    link_open();
    install_core_ops();
    app_install_ui_hooks();
    ui_hooks_log_unset();
    res_channel_icons_scan();
    busy_overlay_init();
    // The console starts on the overview: home shows it at once instead of first building the
    // layer page nobody would see (the layer page is built when it is first opened).
    main_page_build(screen, PAGE_BRIEF);
    open_overview(0);
    if (!loop_sem) loop_sem = sem_create();
    link_processing = true;
    // The built page waits for its first frame and the full read for its first frames on the wire:
    // the loop's first step must not sleep out its wait before drawing them.
    link_wakeup();

    if (!options.connect.empty()) {
        in_addr addr{};
        inet_pton(AF_INET, options.connect.c_str(), &addr);
        device_ip = addr.s_addr;
        dc_request_all();
    } else if (!options.demo && !options.offline) {
        devlist_open();
    }

    auto* hk = new QTimer(screen);
    hk->setInterval(int(HOUSEKEEPING_PERIOD_MS));
    QObject::connect(hk, &QTimer::timeout, hk, [] { housekeeping_tick(); });
    hk->start();

    if (options.quit_after_ms >= 0) {
        QTimer::singleShot(options.quit_after_ms, screen, [] {
            if (!g_options.screenshot.empty() && !g_screenshot_done) {
                g_screenshot_done = true;
                // Time is up before the picture's conditions held: it may show a console still
                // connecting (offline link, values not yet read). Say so, for whoever collects it.
                log_printf("screenshot %s: not ready (link down or reads pending)\n",
                           g_options.screenshot.c_str());
                app_screenshot(app_screenshot_source(g_options), g_options.screenshot);
            }
            quit_requested = true;
        });
    }

    if (ConsoleWindow* win = host_window(); win && win->canvas() == screen) {
        win->on_wheel = wheel_to_encoder;
        show_window_install(win);
        win->on_shortcut = shortcut_run;
        // Shown once its first page is built: a widget added to a shown window is polished and laid
        // out on its own, which costs start-up several times the single pass of showing it whole.
        host_window_show(win);
    }
}

void main_loop_step() {
    sem_wait(loop_sem, 20);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Outside exec() Qt leaves deleteLater() to the caller.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app_core_poll();
    if (link_processing) link_poll();
    open_check();
    screenshot_check();
}

int app_main(int argc, char** argv) {
    g_run_clock.start();
    ui_fonts_preload();
    preset_file_sync("preset.bin");
    app_early_cmdline(argc, argv);

    AppOptions options;
    std::string error;
    if (!app_options_take(&argc, argv, &options, &error)) {
        log_printf("%s\n", error.c_str());
        return 1;
    }
    if (options.offline && !options.show_file.empty()) {
        const SceneFileInfo info = scene_file_load(options.show_file, nullptr);
        if (info.error != SceneFileError::None) {
            log_printf("-offline: %s: %s\n", options.show_file.c_str(), info.detail.c_str());
            return 1;
        }
    }
    OpenTarget target;
    if (!options.open.empty() && !open_target_parse(options.open, &target, &error)) {
        log_printf("%s\n", error.c_str());
        return 2;
    }

    QApplication app(argc, argv);
    char debug[16] = {};
    if (nativecfg_get("DEBUG", debug, sizeof debug) && std::strcmp(debug, "yes") == 0) {
        if (!debug_dialog_run()) return 0;
    }

    HostWindowOptions place;
    if (options.width > 0) place.size = QSize(options.width, options.height);
    place.full_screen = options.full_screen;
    // Runs for pictures and scripts leave the operator's remembered window alone.
    place.remember = options.screenshot.empty() && options.quit_after_ms < 0;
    QWidget* canvas = host_canvas_create();
    ConsoleWindow* win = host_window_create(canvas, place);
    if (!win) {
        delete canvas;
        return -1;
    }
    app_init(argc, argv, canvas, options);

    while (!quit_requested) main_loop_step();
    app_quit();
    delete win;
    delete canvas;
    return 0;
}

void app_quit() {
    release_player();
    link_processing = false;
    // The reader threads must end before the process does (a running std::thread at exit aborts).
    link_close();
    // A scene file being written is finished, not cut off by the end of the process; its outcome
    // is posted to this thread and handled before the application goes.
    scene_file_wait_idle();
    QCoreApplication::sendPostedEvents();
}
