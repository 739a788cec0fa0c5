// The real pages offscreen against the in-process simulator. The console's core and link as
// ConsoleSimRig sets them up, plus what start-up adds for the screen: fonts, the channel icons,
// the panel, the link environment, the UI hooks the console installs, every registered page and
// the root page with home. A private working directory per rig. The loop pumps Qt's events and
// link_poll like the console's main loop.
#pragma once

#include "app/console/app_qt.h"
#include "app/model/param_attr.h"
#include "app/protocol/link_env.h"
#include "app/protocol/media_client.h"
#include "app/protocol/media_player.h"
#include "app/protocol/panel.h"
#include "tests/e2e/console_sim_rig.h"
#include "tests/widget/widget_input.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/home.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

class PageRig : public ConsoleSimRig {
public:
    explicit PageRig(SimServerConfig config = rig_sim_config()) : ConsoleSimRig(std::move(config)) {
        qt_test_app();
        enter_private_dir();
        once();
        param_attrs_init();
        panel_init();
        media_init();
        link_env_install();
        media_set_callbacks(player_media_callbacks()); // as start-up installs them
        app_install_ui_hooks();
        ui_hooks().home_page_exists = [] { return page_home() != nullptr; };
        screen = std::make_unique<QWidget>();
        screen->resize(1280, 800);
        ui_screen_set(screen.get());
        main_page_build(screen.get(), PAGE_BRIEF); // as start-up does
        open_overview(0);
        screen->show();
        pump();
    }
    ~PageRig() {
        screen.reset();
        page_set_root(nullptr);
        page_set_home(nullptr);
        panel_takeover = false;
        link_alive = false;
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }

    // The console's main loop (Qt events, then link_poll) until pred holds or ms pass.
    bool pump_until(const std::function<bool()>& pred, uint32_t ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            sem_wait(loop_sem, 5);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            link_poll();
            if (pred()) return true;
        }
        return pred();
    }
    void pump(uint32_t ms = 0) {
        pump_until([] { return false; }, ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // A full synchronisation as CONNECT starts it, until every value and name is in.
    bool sync(uint32_t ms = 20000) {
        dc_request_all();
        return pump_until([this] { return dc_read_finished() && !dc_read_any() && names_match(); }, ms);
    }

    // (id, value) of every CMD_PARAM_WRITE pair sent since the last clear, in order.
    std::vector<std::pair<ParamId, uint16_t>> writes() const { return pairs_of(CMD_PARAM_WRITE); }
    // Ids of every CMD_PARAM_READ sent since the last clear (the payload is a list of ids).
    std::vector<ParamId> reads() const {
        std::vector<ParamId> out;
        for (const auto& f : sent_cmd(CMD_PARAM_READ))
            for (size_t i = 3; i + 2 + 2 <= f.size(); i += 2) out.push_back(ParamId(f[i] << 8 | f[i + 1]));
        return out;
    }
    std::vector<std::pair<ParamId, uint16_t>> pairs_of(uint8_t cmd) const {
        std::vector<std::pair<ParamId, uint16_t>> out;
        for (const auto& f : sent_cmd(cmd)) {
            const size_t n = f.size() >= 5 ? (f.size() - 5) / 4 : 0;
            for (size_t k = 0; k < n; ++k) {
                const size_t i = 3 + 4 * k;
                out.emplace_back(ParamId(f[i] << 8 | f[i + 1]), uint16_t(f[i + 2] << 8 | f[i + 3]));
            }
        }
        return out;
    }
    bool wrote(ParamId id, uint16_t value) const {
        for (const auto& [i, v] : writes())
            if (i == id && v == value) return true;
        return false;
    }
    // The ids of every CMD_PARAM_WRITE pair sent since the last clear.
    std::set<ParamId> written() const {
        std::set<ParamId> out;
        for (const auto& [id, v] : writes()) out.insert(id);
        return out;
    }
    uint16_t sim_param(ParamId id) {
        return sim.with_mixer([id](SimMixer& m) { return m.param(id); });
    }
    // The console's loop runs until the simulator holds v at id, or ms pass.
    bool sim_holds(ParamId id, uint16_t v, uint32_t ms = 3000) {
        return pump_until([&] { return sim_param(id) == v; }, ms);
    }
    // A change made at the mixer: stored there and reported to the console.
    void sim_set(ParamId id, uint16_t v) {
        sim.with_mixer([id, v](SimMixer& m) { m.mixer_set(id, v); });
    }
    PageObj* shown_working_page() { return page_host_current(home_host()); }
    // With TORVIKA_PAGE_PICTURES=DIR, `shown` (the screen unless named) as DIR/NAME.png, for people
    // to look at; nothing otherwise. The loop runs settle_ms first so late reports and repaints land.
    void picture(const char* name, QWidget* shown = nullptr, uint32_t settle_ms = 300) {
        const char* dir = std::getenv("TORVIKA_PAGE_PICTURES");
        if (!dir) return;
        if (settle_ms) pump(settle_ms);
        (shown ? shown : screen.get())->grab().save(QString("%1/%2.png").arg(dir, name), "PNG");
    }

    std::unique_ptr<QWidget> screen;

private:
    // Pages register at static initialisation; the registry is finalised once per process.
    static void once() {
        static bool done = false;
        if (done) return;
        done = true;
        Q_INIT_RESOURCE(torvika);
        ui_fonts_init();
        QApplication::setFont(ui_font_16());
        page_register(nullptr);
        res_channel_icons_scan();
    }
    void enter_private_dir() {
        old_dir = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "torvika-pages-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        std::filesystem::current_path(dir);
    }
    std::filesystem::path old_dir, dir;
};
