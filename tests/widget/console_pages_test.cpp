// The console's own pages and host pieces: the home page (layer buttons, mini bars, link state,
// navigation), the headphone pop-up, the device list against the simulator on loopback, the key
// table and wheel, the debug options and the scene file form.
#include "app/app_core.h"
#include "app/base/config.h"
#include "app/console/app_qt.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/panel.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "platform/qt/debug_dialog.h"
#include "platform/qt/scene_file.h"
#include "platform/qt/window.h"
#include "tests/support/loopback_socket.h"
#include "tests/widget/qt_test_app.h"
#include "ui/framework/page.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/device_list.h"
#include "ui/pages/headphone_popup.h"
#include "ui/pages/home.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises the console's pages and host helpers in one process, mostly by calling their functions
// and reading state back. For the page tests a fixture builds the page tree in a widget of its
// own, and fake working pages write each opening into this list, so a click can be checked by the
// page and arguments it led to. The device list tests add the network link on top of that fixture
// and run it by polling. Much of the state is global, so set-up and tear-down have to put it back
// between tests. The remaining tests call key, wheel, option, window and scene functions directly.
std::vector<std::string> g_opens; // "open <id> a,b" of the fake working pages

void fake_open(PageObj* p, int a, int b) {
    g_opens.push_back("open " + std::to_string(p->id()) + " " + std::to_string(a) + "," + std::to_string(b));
}

// The working pages come with later work; fakes record what home sends them.
void register_pages_once() {
    // Set-up runs before every test, but the page registry outlives them, so the fakes are
    // registered only the first time.
    static bool done = false;
    if (done) return;
    done = true;
    // Static because the registry is given their addresses. The eight slots cover ids 3 to 10, the
    // numbers seen in the expected "open" strings; widening the id range means enlarging the array
    // as well.
    static PageInfo fakes[8];
    for (uint16_t id = PAGE_BRIEF; id <= PAGE_SETTING; ++id) {
        PageInfo& f = fakes[id - PAGE_BRIEF];
        f.id = id;
        f.name = "fake";
        f.on_open = fake_open;
        page_register(&f);
    }
    page_register(nullptr);
}

// Gives each test a freshly built home page inside a 1280 x 800 widget. The widget is not shown
// here; a test that needs real positions shows it and runs the event loop itself.
class ConsolePages : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> screen;
    PageObj* root = nullptr;

    void SetUp() override {
        qt_test_app();
        strips_init();
        param_attrs_init();
        dc_init();
        register_pages_once();
        // Cleared before the page tree is built, so openings made during the build would stay in
        // the list; tests that click later clear it again between steps.
        g_opens.clear();
        screen = std::make_unique<QWidget>();
        screen->resize(1280, 800);
        ui_screen_set(screen.get());
        root = main_page_build(screen.get());
    }
    void TearDown() override {
        // The pop-up is reset while the screen still exists, and the global screen pointer is
        // cleared once the widget is gone, so that no later test can reach a deleted widget
        // through it.
        headphone_popup_reset();
        screen.reset();
        ui_screen_set(nullptr);
        page_set_changed_hook(nullptr);
    }
};

TEST(HomeBeforeBuild, LinkStateIsIgnoredUntilHomeExists) {
    // A plain TEST builds no pages, so there is no indicator to update. The call is dropped, not
    // remembered: online was passed in, yet the state still reads offline.
    home_show_link_state(true); // must not crash
    EXPECT_FALSE(home_link_online());
}

TEST_F(ConsolePages, HomeHasThreeLayerButtonsWithTheirMiniBars) {
    EXPECT_EQ(page_home()->id(), PAGE_HOME);
    EXPECT_EQ(page_host_current(main_page_host()), page_home());
    ASSERT_EQ(home_layer_button_count(), 3);
    EXPECT_EQ(home_layer_bar_count(0), 13);
    EXPECT_EQ(home_layer_bar_count(1), 13);
    EXPECT_EQ(home_layer_bar_count(2), 16) << "15 entries and the main output";
    EXPECT_NE(home_bar_of_strip(strip_number(STRIP_BUS, BUS_MAIN_L)), nullptr);
    // This bus has no mini bar, and the lookup says so with null. The fader test uses the same
    // strip as its example of a change that moves nothing.
    EXPECT_EQ(home_bar_of_strip(strip_number(STRIP_BUS, 8)), nullptr);
    EXPECT_EQ(page_host_current(home_host())->id(), PAGE_LAYER) << "layer is shown first";
    EXPECT_TRUE(ui_is_checked(home_nav_button(0))) << "home starts selected";
    // The bar is laid out across the top.
    screen->show();
    // Positions are meaningful only after the layouts have run, which takes showing the widget and
    // handling its events.
    QCoreApplication::processEvents();
    EXPECT_EQ(home_nav_button(0)->geometry().height(), 60);
    EXPECT_GT(home_link_button()->mapTo(screen.get(), QPoint(0, 0)).x(), 1100);
    EXPECT_EQ(home_host()->mapTo(screen.get(), QPoint(0, 0)).y(), 66);
}

TEST_F(ConsolePages, FaderChangesMoveOnlyTheStripsBar) {
    const ParamId in0 = param_id(STRIP_INPUT, 0, FIELD_FADER);
    const ParamId bus8 = param_id(STRIP_BUS, 8, FIELD_FADER);
    const ParamId main = param_id(STRIP_BUS, BUS_MAIN_L, FIELD_FADER);
    // The expected percentages below are worked out for unit 15, so a different unit would make
    // them meaningless; hence the test stops here.
    ASSERT_EQ(param_attr_unit(in0), 15);
    page_notify_param(page_home(), in0, 1200, false, true);
    EXPECT_EQ(home_bar_value(0), param_percent(15, 1200));
    EXPECT_GT(home_bar_value(0), 0);
    std::vector<int> before;
    // A snapshot of every strip, since the bus without a bar must not move anybody else's bar
    // either.
    for (int s = 0; s < STRIP_COUNT; ++s) before.push_back(home_bar_value(s));
    page_notify_param(page_home(), bus8, 1300, false, true);
    for (int s = 0; s < STRIP_COUNT; ++s) EXPECT_EQ(home_bar_value(s), before[size_t(s)]) << s;
    page_notify_param(page_home(), main, 1300, false, true);
    // 1300 is the top of the fader's scale, giving a full bar.
    EXPECT_EQ(home_bar_value(strip_number(STRIP_BUS, BUS_MAIN_L)), 100);
    // A value of 1 taken for a fader position would change the bar, so the bar staying where 1200
    // put it shows that the field is looked at.
    page_notify_param(page_home(), param_id(STRIP_INPUT, 0, FIELD_ON), 1, false, true);
    EXPECT_EQ(home_bar_value(0), param_percent(15, 1200)) << "other fields are ignored";
}

TEST_F(ConsolePages, NavigationButtons) {
    auto* media = static_cast<QAbstractButton*>(home_nav_button(1));
    // Clicking the button of the page already shown opens it again, so two clicks leave two
    // entries in the list.
    media->click();
    media->click();
    EXPECT_EQ(page_host_current(home_host())->id(), PAGE_PLAYER);
    EXPECT_EQ(g_opens, (std::vector<std::string>{"open 9 0,0", "open 9 0,0"}));
    EXPECT_TRUE(ui_is_checked(media));
    EXPECT_FALSE(ui_is_checked(home_nav_button(0)));

    g_opens.clear();
    // The layer number is not among the page's arguments: button 1 gives "0,-1", as does button 2
    // in the hooks test, where the number arrives at the panel instead.
    static_cast<QAbstractButton*>(home_layer_button(1))->click();
    EXPECT_EQ(page_host_current(home_host())->id(), PAGE_LAYER);
    EXPECT_EQ(g_opens, (std::vector<std::string>{"open 4 0,-1"}));
    EXPECT_FALSE(ui_is_checked(media));

    g_opens.clear();
    static_cast<QAbstractButton*>(home_nav_button(2))->click();
    EXPECT_EQ(page_host_current(home_host())->id(), PAGE_SETTING);
    static_cast<QAbstractButton*>(home_nav_button(0))->click();
    EXPECT_EQ(page_host_current(home_host())->id(), PAGE_BRIEF);
    EXPECT_EQ(g_opens, (std::vector<std::string>{"open 10 0,0", "open 3 -1,0"}));

    // Navigation from elsewhere leaves the bar's selection alone.
    page_open(root, uint16_t(PAGE_DCA));
    EXPECT_TRUE(ui_is_checked(home_nav_button(0)));
}

// Hue of what the indicator draws, weighted by opacity: red about 0, amber about 45, green about 135.
int drawn_hue(QWidget* w) {
    QImage im = w->grab().toImage();
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            QColor p = im.pixelColor(x, y);
            // Weighted by alpha, a half-transparent edge pixel counts half as much as a solid one
            // and a fully transparent pixel not at all, so the area around the drawing does not
            // shift the hue.
            r += p.redF() * p.alphaF();
            g += p.greenF() * p.alphaF();
            b += p.blueF() * p.alphaF();
            a += p.alphaF();
        }
    // The sums are divided by the total alpha to get the mean colour. A widget that draws nothing
    // has a total of zero, and -1 is returned instead of dividing by it.
    return a > 0 ? QColor::fromRgbF(float(r / a), float(g / a), float(b / a)).hsvHue() : -1;
}

TEST_F(ConsolePages, LinkIndicatorShowsOfflineUnconfirmedAndConfirmed) {
    // Requesting everything leaves the values waiting for an answer, which is what the later step
    // from offline to unconfirmed depends on.
    dc_request_all();
    EXPECT_FALSE(home_link_online());
    EXPECT_EQ(home_link_look(), HomeLinkLook::Offline);
    EXPECT_LT(drawn_hue(home_link_button()), 20);

    home_show_link_state(true);
    EXPECT_TRUE(home_link_online());
    EXPECT_EQ(home_link_look(), HomeLinkLook::Unconfirmed) << "online, nothing confirmed yet";
    int hue = drawn_hue(home_link_button());
    EXPECT_GT(hue, 30);
    EXPECT_LT(hue, 60);
    char tip[64];
    // Values and names are counted separately, and the tip shows their sum. The expected text goes
    // through the same translation call as the page's own texts, so it does not depend on the
    // chosen language.
    std::snprintf(tip, sizeof tip, tr("%d个值尚未确认"), dc_unconfirmed_count() + dc_unconfirmed_names());
    EXPECT_EQ(home_link_button()->toolTip(), QString::fromUtf8(tip));

    // Every value and name answered: the next look at the count turns it green.
    for (ParamId id = 0; id < PARAM_COUNT; ++id) dc_receive_value(id, dc_get(id));
    // Mode names are numbered from 1 and strip names from 0. Both sets have to arrive, because a
    // single missing name would keep the total above zero.
    for (int n = 1; n <= 16; ++n) dc_mode_name_received(n, "m", 1);
    for (int n = 0; n < 64; ++n) dc_strip_name_received(n, "s", 1);
    // The answers alone do not change the indicator; its look stays as it was until the refresh
    // counts again.
    EXPECT_EQ(home_link_look(), HomeLinkLook::Unconfirmed);
    home_link_refresh();
    EXPECT_EQ(home_link_look(), HomeLinkLook::Confirmed);
    hue = drawn_hue(home_link_button());
    EXPECT_GT(hue, 90);
    EXPECT_LT(hue, 160);
    EXPECT_TRUE(home_link_button()->toolTip().isEmpty());

    home_show_link_state(false);
    EXPECT_EQ(home_link_look(), HomeLinkLook::Offline);
    EXPECT_LT(drawn_hue(home_link_button()), 20);
}

TEST_F(ConsolePages, HeadphonePopupStaysTwoSecondsAfterTheLastChange) {
    headphone_volume_popup_show();
    EXPECT_TRUE(headphone_popup_visible());
    // The timer is stepped by hand, so nothing waits in real time. Twenty passes make the two
    // seconds: 15 are used up, the second show starts over, 19 more leave it visible and the next
    // one hides it. Without the restart it would have gone after the fifth of those 19.
    for (int i = 0; i < 15; ++i) headphone_popup_timer_pass();
    headphone_volume_popup_show(); // a new change restarts the two seconds
    for (int i = 0; i < 19; ++i) headphone_popup_timer_pass();
    EXPECT_TRUE(headphone_popup_visible());
    headphone_popup_timer_pass();
    EXPECT_FALSE(headphone_popup_visible());
    EXPECT_TRUE(headphone_popup_label()->text().contains(":"));
}

TEST_F(ConsolePages, WithTheConsoleHooksTheBarDrivesThePanelLayer) {
    app_install_ui_hooks();
    panel_init();
    static_cast<QAbstractButton*>(home_layer_button(2))->click();
    // The click goes through the installed hooks to the panel, whose layer becomes 2, while the
    // page is still opened with the same "0,-1".
    EXPECT_EQ(panel_layer_get(), 2);
    EXPECT_EQ(page_host_current(home_host())->id(), PAGE_LAYER);
    EXPECT_EQ(g_opens, (std::vector<std::string>{"open 4 0,-1"}));
    EXPECT_TRUE(ui_hooks().page_is_current(PAGE_LAYER));
    EXPECT_FALSE(ui_hooks().page_is_current(PAGE_PLAYER));

    // A device notification reaches the home page and its shown page.
    ui_hooks().notify_param(param_id(STRIP_INPUT, 0, FIELD_FADER), 1300);
    EXPECT_EQ(home_bar_value(0), 100);
    ui_hooks().link_state(true);
    EXPECT_TRUE(home_link_online());

    // An incompatible mixer: a notice over everything that cannot be closed.
    ui_hooks().incompatible_device();
    bool found = false;
    // The notice is found by its text, so changing the wording means changing this prefix too.
    for (QLabel* l : screen->findChildren<QLabel*>())
        found = found || l->text().startsWith("Your device is experiencing connection issues.");
    EXPECT_TRUE(found);
    // The hooks and home actions are global and the fixture's tear-down does not touch them, so
    // they are put back here or later tests would drive the real panel.
    ui_hooks_reset();
    home_actions() = HomeActions{};
}

// --- device list ---

class DeviceList : public ConsolePages {
protected:
    void SetUp() override {
        // The pages have to exist first; then the link, the dispatcher and the core start from a
        // known state, whatever the previous test did to them.
        ConsolePages::SetUp();
        link_reset();
        dispatch_reset();
        app_core_init();
    }
    void TearDown() override {
        devlist_set_search(nullptr);
        devlist_set_connect(nullptr);
        devlist_set_reset(nullptr);
        link_close();
        link_reset();
        ConsolePages::TearDown();
    }
};

TEST_F(DeviceList, OpeningForgetsTheMixerAndConnectNeedsASelection) {
    // Both start with values that mean "connected", so that the clearing done by opening the list
    // can be seen.
    device_ip = 0x0100007F;
    link_alive = true;
    std::vector<uint32_t> connected;
    devlist_set_search([](uint32_t) {
        return std::vector<DevlistEntry>{{0x0A00000A, "Stage"}, {0x0B00000A, ""}};
    });
    devlist_set_connect([&](uint32_t a) { connected.push_back(a); });
    devlist_open();
    EXPECT_EQ(device_ip.load(), 0u);
    EXPECT_FALSE(link_alive);
    ASSERT_TRUE(devlist_exists());
    // Runs the search at once, without waiting for the delayed one that opening the list sets up.
    devlist_refresh();
    ASSERT_EQ(devlist_count(), 2);
    EXPECT_EQ(devlist_item_text(0), "Stage (10.0.0.10)");
    EXPECT_EQ(devlist_item_text(1), "10.0.0.11") << "no name: the bare address";
    devlist_connect();
    EXPECT_TRUE(connected.empty()) << "nothing checked: nothing happens";
    EXPECT_TRUE(devlist_exists());
    devlist_select(1);
    devlist_connect();
    EXPECT_EQ(connected, std::vector<uint32_t>{0x0B00000A});
    EXPECT_FALSE(devlist_exists());
}

TEST_F(DeviceList, EveryMixerOfALongListCanBeScrolledIntoView) {
    devlist_set_search([](uint32_t) {
        std::vector<DevlistEntry> found;
        for (uint32_t i = 1; i <= 9; ++i)
            found.push_back({0x0000000Au | (i << 24), "Mixer " + std::to_string(i)});
        return found;
    });
    devlist_open();
    screen->show();
    // The search runs 100 ms after opening; the items it makes are the ones looked at.
    QElapsedTimer waited;
    // Events are handled during the wait because the delayed search is fired by the event loop;
    // plain sleeping would never let it run. 300 ms leaves room beyond the 100 ms delay.
    waited.start();
    while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(devlist_count(), 9);
    auto* area = devlist_page()->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr) << "nine mixers do not fit the list box";
    auto items = area->widget()->findChildren<QAbstractButton*>();
    ASSERT_EQ(items.size(), 9);
    for (QAbstractButton* item : items) {
        // With zero margins it scrolls no further than needed, and the whole item must then lie
        // inside the viewport, not just a part of it.
        area->ensureWidgetVisible(item, 0, 0);
        QCoreApplication::processEvents();
        QRect r(item->mapTo(area->viewport(), QPoint(0, 0)), item->size());
        EXPECT_TRUE(area->viewport()->rect().contains(r)) << item->mapTo(area->viewport(), QPoint(0, 0)).y();
        EXPECT_EQ(item->height(), 40) << "items keep their height instead of being squeezed";
    }
}

// The simulator program on loopback, started for one test.
class SimProcess {
public:
    SimProcess(uint16_t port, const char* name) {
        std::string bin = std::string(TORVIKA_BINARY_DIR) + "/torvika-sim";
        // Without the program ok() stays false, and the test using it is skipped instead of
        // failing.
        if (!QFile::exists(QString::fromStdString(bin))) return;
        proc_.start(QString::fromStdString(bin),
                    {"--bind", "127.0.0.1", "--port", QString::number(port), "--name", name});
        ok_ = proc_.waitForStarted(3000);
        // A started process has not necessarily opened its socket yet, and a search sent before
        // that would get no answer.
        sleep_ms(300); // let it bind
    }
    ~SimProcess() {
        if (ok_) {
            // Asks the program to end first and kills it only if it is still running after two
            // seconds, so that it does not outlive the test and keep its port.
            proc_.terminate();
            if (!proc_.waitForFinished(2000)) proc_.kill();
        }
    }
    bool ok() const { return ok_; }

private:
    QProcess proc_;
    bool ok_ = false;
};

TEST_F(DeviceList, FindsTheSimulatorOnceAndConnectSyncs) {
    uint16_t port = loopback_free_port(false);
    SimProcess sim(port, "unnamed");
    if (!sim.ok()) GTEST_SKIP() << "torvika-sim is not built";
    // The port is set before the link is opened, so that searching and connecting both use the one
    // the simulator listens on.
    link_ports().udp = port;
    link_open();
    devlist_open();
    // The broadcast reaches the loopback network's broadcast address; the typed address asks the
    // simulator directly as well, so it answers twice and must be listed once.
    devlist_set_address("127.0.0.1");
    devlist_refresh();
    ASSERT_EQ(devlist_count(), 1);
    // The simulator was started with the name "unnamed", and the list shows the product name in
    // its place.
    EXPECT_EQ(devlist_item_text(0), std::string(cfg::PRODUCT_NAME) + " (127.0.0.1)");
    devlist_select(0);
    devlist_connect();
    EXPECT_FALSE(devlist_exists());
    EXPECT_EQ(device_ip.load(), loopback_addr("127.0.0.1"));
    // Nothing else runs the link here, so it is polled by hand. The loop ends as soon as the read
    // is finished and gives up after 1500 turns of 2 ms, at least three seconds.
    for (int i = 0; i < 1500 && !dc_read_finished(); ++i) {
        link_poll();
        sleep_ms(2);
    }
    EXPECT_TRUE(dc_read_finished()) << "CONNECT starts a full synchronisation";
    EXPECT_TRUE(link_alive);
}

TEST_F(DeviceList, DemoSendsNothing) {
    uint16_t port = loopback_free_port(false);
    // Listens on the port the link is set to use, so a datagram sent to this address would be
    // seen.
    UdpPeer mixer("127.0.0.1", port);
    ASSERT_TRUE(mixer.ok());
    link_ports().udp = port;
    link_open();
    // The real search sends packets of its own; an empty one keeps them from being mistaken for
    // traffic caused by the demo.
    devlist_set_search([](uint32_t) { return std::vector<DevlistEntry>{}; });
    devlist_open();
    devlist_demo();
    EXPECT_FALSE(devlist_exists());
    app_core_ops().link_type = [] { return int(link_type); };
    // Three rounds of 50 polls, each followed by a housekeeping tick, give both the polling and
    // the periodic work a chance to send something.
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 50; ++i) {
            link_poll();
            app_core_poll();
            sleep_ms(1);
        }
        housekeeping_tick(); // heartbeats are asked for, but there is no mixer to send them to
    }
    EXPECT_TRUE(mixer.receive(200).empty());
}

// --- host window input, debug options, scene files ---

TEST(KeyTable, HostKeysToConsoleKeys) {
    struct Row {
        int key;
        const char* text;
        uint32_t ui;
    };
    // Named keys map to fixed codes whatever their text. Letters come out in lower case, so "A"
    // gives 'a', and a key without a mapping, such as F1, gives 0.
    const Row rows[] = {
        {Qt::Key_Backspace, "", 8}, {Qt::Key_Escape, "", 27}, {Qt::Key_Return, "", 10},
        {Qt::Key_Enter, "", 10},    {Qt::Key_PageUp, "", 11}, {Qt::Key_PageDown, "", 9},
        {Qt::Key_End, "", 3},       {Qt::Key_Home, "", 2},    {Qt::Key_Left, "", 20},
        {Qt::Key_Up, "", 17},       {Qt::Key_Right, "", 19},  {Qt::Key_Down, "", 18},
        {Qt::Key_Delete, "", 127},  {Qt::Key_A, "A", 'a'},    {Qt::Key_Z, "z", 'z'},
        {Qt::Key_5, "5", '5'},      {Qt::Key_F1, "", 0},
    };
    for (const Row& r : rows) EXPECT_EQ(host_key_to_ui_key(r.key, r.text), r.ui) << r.key;
}

TEST(Wheel, NotchesToEncoderSteps) {
    // A notch is 120 units, and the sign is turned round. What falls short of a notch is kept here
    // for the next call: 60 gives no step, the next 60 completes one and leaves 0, so the caller
    // must pass the same variable each time.
    int rest = 0;
    EXPECT_EQ(host_wheel_steps(120, &rest), -1) << "away from the user: -1";
    EXPECT_EQ(host_wheel_steps(-240, &rest), 2);
    EXPECT_EQ(host_wheel_steps(60, &rest), 0);
    EXPECT_EQ(host_wheel_steps(60, &rest), -1) << "half notches add up";
    EXPECT_EQ(rest, 0);
}

TEST(AppOptions, OursAreTakenOutOfTheCommandLine) {
    struct Row {
        const char* name;
        std::vector<const char*> args;
        bool ok;
        std::vector<std::string> left; // what the core's command line still sees
        std::string connect, screenshot;
        bool demo;
        int quit_after;
        bool verbose;
        // These defaults let most rows stop early; only rows about size, full screen or offline
        // need to spell them out.
        int width = 0, height = 0;
        bool full_screen = false;
        bool offline = false;
        std::string show_file = ""; // checked on a refusal too: -offline keeps its file even then
    };
    // The file after -offline is optional. In the row where -v follows, -v is still read as an
    // option and the file name stays empty. In the refused rows the expected values after the
    // outcome are not compared, apart from the offline flag and its file.
    const Row rows[] = {
        {"connect",
         {"torvika", "-ps", "1", "-connect", "127.0.0.1"},
         true,
         {"torvika", "-ps", "1"},
         "127.0.0.1",
         "",
         false,
         -1,
         false},
        {"link summary",
         {"torvika", "-v", "-pr", "1"},
         true,
         {"torvika", "-pr", "1"},
         "",
         "",
         false,
         -1,
         true},
        {"shot and quit",
         {"torvika", "-demo", "-screenshot", "a.png", "-quit-after", "500", "-pr", "0"},
         true,
         {"torvika", "-pr", "0"},
         "",
         "a.png",
         true,
         500,
         false},
        {"connect without value", {"torvika", "-connect"}, false, {}, "", "", false, -1, false},
        {"not IPv4", {"torvika", "-connect", "mixer.local"}, false, {}, "", "", false, -1, false},
        {"bad delay", {"torvika", "-quit-after", "soon"}, false, {}, "", "", false, -1, false},
        {"size and full screen",
         {"torvika", "-size", "1366x768", "-fullscreen", "-pr", "1"},
         true,
         {"torvika", "-pr", "1"},
         "",
         "",
         false,
         -1,
         false,
         1366,
         768,
         true},
        {"size too small", {"torvika", "-size", "320x200"}, false, {}, "", "", false, -1, false},
        {"size not WxH", {"torvika", "-size", "1280*800"}, false, {}, "", "", false, -1, false},
        {"size trailing", {"torvika", "-size", "1280x800px"}, false, {}, "", "", false, -1, false},
        {"offline with a file",
         {"torvika", "-offline", "a.scn"},
         true,
         {"torvika"},
         "",
         "",
         false,
         -1,
         false,
         0,
         0,
         false,
         true,
         "a.scn"},
        {"offline, new show",
         {"torvika", "-offline"},
         true,
         {"torvika"},
         "",
         "",
         false,
         -1,
         false,
         0,
         0,
         false,
         true,
         ""},
        {"offline, new show, next option",
         {"torvika", "-offline", "-v"},
         true,
         {"torvika"},
         "",
         "",
         false,
         -1,
         true,
         0,
         0,
         false,
         true,
         ""},
        {"offline refuses a mixer",
         {"torvika", "-offline", "a.scn", "-connect", "127.0.0.1"},
         false,
         {},
         "",
         "",
         false,
         -1,
         false,
         0,
         0,
         false,
         true,
         "a.scn"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The parser takes writable char pointers, so the literals are copied first. The pointers
        // refer into these strings, which must therefore stay unchanged until the row is done.
        std::vector<std::string> store(r.args.begin(), r.args.end());
        std::vector<char*> argv;
        for (auto& a : store) argv.push_back(a.data());
        // Ends the array with a null pointer, as main() receives it. The check further down makes
        // sure the null moves forward along with the smaller argc.
        argv.push_back(nullptr);
        int argc = int(store.size());
        AppOptions o;
        std::string error;
        ASSERT_EQ(app_options_take(&argc, argv.data(), &o, &error), r.ok) << error;
        EXPECT_EQ(o.offline, r.offline);
        EXPECT_EQ(o.show_file, r.show_file);
        if (!r.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // argc now counts only what was left over: "shot and quit" goes in with eight arguments
        // and comes out with three.
        std::vector<std::string> left(argv.begin(), argv.begin() + argc);
        EXPECT_EQ(left, r.left);
        EXPECT_EQ(argv[size_t(argc)], nullptr);
        EXPECT_EQ(o.connect, r.connect);
        EXPECT_EQ(o.screenshot, r.screenshot);
        EXPECT_EQ(o.demo, r.demo);
        EXPECT_EQ(o.quit_after_ms, r.quit_after);
        EXPECT_EQ(o.verbose, r.verbose);
        EXPECT_EQ(o.width, r.width);
        EXPECT_EQ(o.height, r.height);
        EXPECT_EQ(o.full_screen, r.full_screen);
    }
}

TEST(WindowPlace, FirstSizeIsTheLargest16By10InsideTheAvailableArea) {
    struct Row {
        QSize available, first;
    };
    // The height usually decides: 768 x 8 / 5 = 1228.8, rounded to 1229, and 1050 gives exactly
    // 1680. For 600 x 380 the minimum of 640 x 400 wins, although it is larger than the area.
    const Row rows[] = {
        {{1366, 768}, {1229, 768}},   // a 1366 x 768 laptop without a window manager
        {{1366, 728}, {1165, 728}},   // the same less its panel
        {{1536, 824}, {1318, 824}},   // 1920 x 1080 at 125 %, less a title bar and a panel
        {{1920, 1050}, {1680, 1050}}, // full HD less a panel: bars left and right
        {{2560, 1600}, {2560, 1600}}, // 16:10 and nothing taken: the whole screen
        {{3840, 2160}, {3456, 2160}}, {{600, 380}, {640, 400}}, // never below the smallest window
    };
    for (const Row& r : rows) {
        const QSize s = host_first_window_size(r.available);
        EXPECT_EQ(s, r.first) << r.available.width() << "x" << r.available.height();
        // An exact 16:10 size gives 0. One pixel of width changes the difference by 5 and one of
        // height by 8, so rounding passes: 1229 x 768 gives 6145 - 6144 = 1.
        EXPECT_LE(std::abs(s.width() * 5 - s.height() * 8), 8) << "16:10 to the pixel";
    }
}

TEST(WindowPlace, RememberedPlacesAreReadBackOnlyWhenTheyFit) {
    struct Row {
        const char* text;
        bool parses;
        bool fits; // on one 1920 x 1050 area at the origin
    };
    // Parsing and fitting are separate checks. 700 + 1280 = 1980 reads well but passes the right
    // edge at 1920, whereas a width of 639 is already refused by the parser, like a missing number
    // or trailing text.
    const Row rows[] = {
        {"100,50,1280,800", true, true},   {"-10,0,1280,800", true, false},
        {"700,300,1280,800", true, false}, {"0,0,1920,1050", true, true},
        {"0,0,639,400", false, false},     {"0,0,1280", false, false},
        {"0,0,1280,800x", false, false},   {"", false, false},
    };
    const QList<QRect> areas = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        QRect g;
        ASSERT_EQ(host_place_parse(r.text, &g), r.parses);
        if (r.parses) {
            // Only the first area is passed, so the second screen cannot make a row fit.
            EXPECT_EQ(host_place_fits(g, areas.mid(0, 1)), r.fits);
        }
    }
    EXPECT_TRUE(host_place_fits(QRect(2000, 100, 1000, 625), areas)) << "on the second screen";
}

// The place goes to the settings file when the window closes and comes back at the next start,
// unless it no longer fits the screen; a run with -size leaves it alone.
TEST(WindowPlace, SavedOnCloseAndRestoredAtTheNextStart) {
    qt_test_app();
    const std::string cfg = testing::TempDir() + "window_place.ini";
    // A file left by an earlier run would count as a remembered place and spoil the first start.
    std::remove(cfg.c_str());
    nativecfg_set_path(cfg);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    auto start = [](HostWindowOptions o = {}) {
        auto canvas = std::unique_ptr<QWidget>(host_canvas_create());
        auto* w = host_window_create(canvas.get(), o);
        // The pair's second member is destroyed first, so the canvas goes before the window. If
        // the window has become its Qt parent, the canvas leaves it on deletion and is not deleted
        // twice.
        return std::make_pair(std::unique_ptr<ConsoleWindow>(w), std::move(canvas));
    };
    {
        // Each block is one run of the program: its window and canvas are gone before the next
        // block reads the settings again.
        auto [w, canvas] = start();
        EXPECT_EQ(w->size(), host_first_window_size(avail.size())) << "nothing remembered yet";
        host_window_show(w.get());
        // 660 x 420 is just above the smallest window of 640 x 400, and differs from the
        // first-start size on an ordinary screen, so the restored value can be told apart.
        w->setGeometry(avail.x() + 20, avail.y() + 30, 660, 420);
        QApplication::processEvents();
        w->close();
    }
    char text[64] = {};
    ASSERT_TRUE(nativecfg_get("WINDOW", text, sizeof text));
    EXPECT_STREQ(
        text, (std::to_string(avail.x() + 20) + "," + std::to_string(avail.y() + 30) + ",660,420").c_str());
    {
        auto [w, canvas] = start();
        EXPECT_EQ(w->geometry(), QRect(avail.x() + 20, avail.y() + 30, 660, 420));
        host_window_show(w.get());
        w->toggle_full_screen();
        QApplication::processEvents();
        w->close();
    }
    ASSERT_TRUE(nativecfg_get("FULLSCREEN", text, sizeof text));
    EXPECT_STREQ(text, "yes");
    {
        HostWindowOptions o;
        // The settings now hold both a place and full screen. The given size has to override the
        // two of them, and closing must not write either back.
        o.size = QSize(700, 440);
        auto [w, canvas] = start(o);
        EXPECT_EQ(w->size(), QSize(700, 440)) << "-size wins";
        host_window_show(w.get());
        EXPECT_FALSE(w->isFullScreen());
        w->close();
    }
    ASSERT_TRUE(nativecfg_get("FULLSCREEN", text, sizeof text));
    EXPECT_STREQ(text, "yes") << "a -size run remembers nothing";
    {
        auto [w, canvas] = start();
        host_window_show(w.get());
        EXPECT_TRUE(w->isFullScreen());
        w->close();
    }
    // The numbers parse, being above the minimum, but do not fit the screen, so the start falls
    // back to the first-start size. The size is read before the window is shown, as full screen is
    // still remembered.
    nativecfg_set("WINDOW", "0,0,9000,5000");
    {
        auto [w, canvas] = start();
        EXPECT_EQ(w->size(), host_first_window_size(avail.size())) << "too large for the screen now";
    }
    nativecfg_set_path("");
    std::remove(cfg.c_str());
}

TEST(DebugDialog, OkAppliesTheBoxesToTheFlags) {
    qt_test_app();
    app_core_init();
    DebugDialog d({"/dev/ttyS0", "/dev/ttyUSB0"});
    EXPECT_EQ(d.baud_box->currentText(), "128000");
    EXPECT_TRUE(d.boxes[7]->isChecked()) << "write trace starts checked";
    d.boxes[4]->setChecked(true); // print serial send data
    d.boxes[2]->setChecked(true); // disable heartbeat
    // Index 0 is 19200 in the baud list and the first of the port names given to the constructor.
    d.baud_box->setCurrentIndex(0);
    d.port_box->setCurrentIndex(0);
    debug_options_apply(d.options());
    EXPECT_TRUE(trace_send);
    EXPECT_FALSE(trace_receive);
    // This box works the other way round: checking it switches the heartbeat flag off.
    EXPECT_FALSE(heartbeat_enabled);
    EXPECT_TRUE(trace_writes);
    EXPECT_EQ(serial_baud, 19200u);
    EXPECT_EQ(serial_port_name, "/dev/ttyS0");
    // The options went into global flags, so the core and the link are reset for whatever test
    // runs next.
    app_core_init();
    link_reset();
}

TEST(SceneFile, MailboxKeepsTheNewestText) {
    EXPECT_FALSE(scene_import_text_take().has_value());
    // There is one slot, not a queue: the second set replaces "one" although it carries a failure
    // and no text. Taking empties the slot, so the last take finds nothing.
    scene_import_text_set({SceneDiskStatus::Ok, "one"});
    scene_import_text_set({SceneDiskStatus::TooLarge, ""});
    EXPECT_EQ(scene_import_text_take().value().status, SceneDiskStatus::TooLarge);
    EXPECT_FALSE(scene_import_text_take().has_value());
}

} // namespace
