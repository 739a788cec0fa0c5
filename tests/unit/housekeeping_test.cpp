// The once-a-second housekeeping: link watchdog edges, heartbeats, TCP re-open and the deferred
// full synchronisation, all against a fake clock and recording link operations.
#include "app/app_core.h"

#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Link operations and hooks are replaced by recorders, so a test drives time and answers by hand
// and then reads what was called. Operations share one list, which keeps their relative order;
// link state changes go to a list of their own.
class Housekeeping : public ::testing::Test {
protected:
    FakeTick clock{100000};
    std::vector<std::string> calls; // in order
    std::vector<bool> link_states;
    int type = 2;
    bool devlist_up = false;
    bool player_current = false;

    // Table tests call this again for each row. It clears the records and the core's state, but
    // leaves type, devlist_up, player_current and the clock as they are.
    void SetUp() override {
        calls.clear();
        link_states.clear();
        app_core_init();
        ui_hooks_reset();
        AppCoreOps& ops = app_core_ops();
        // Reads the member at each call, so a test can change the link type after SetUp.
        ops.link_type = [this] { return type; };
        ops.link_open = [this] { calls.push_back("open"); };
        ops.link_close = [this] { calls.push_back("close"); };
        ops.send_hello = [this] { calls.push_back("hello"); };
        ops.send_layer_query = [this] { calls.push_back("LAYER="); };
        ops.dc_request = [this](uint16_t id) { calls.push_back("req " + std::to_string(id)); };
        ops.dc_request_range = [this](uint16_t a, uint16_t b) {
            calls.push_back("range " + std::to_string(a) + "-" + std::to_string(b));
        };
        ops.dc_request_all = [this] { calls.push_back("sync"); };
        ops.devlist_exists = [this] { return devlist_up; };
        ui_hooks().player_is_current = [this] { return player_current; };
        ui_hooks().touch_block = [this](bool on) { calls.push_back(on ? "block" : "unblock"); };
        ui_hooks().link_state = [this](bool on) { link_states.push_back(on); };
    }
    void TearDown() override {
        app_core_init();
        ui_hooks_reset();
    }

    int count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls) n += c == what;
        return n;
    }
    // A read answer arrives now (what dispatch does).
    void answer() {
        link_alive = true;
        last_rx_tick = tick_ms();
    }
    // One second of the main loop: polls every 20 ms, housekeeping at the end.
    void second(bool mixer_answers) {
        for (int i = 0; i < 50; ++i) {
            clock.advance(20);
            if (mixer_answers) answer();
            app_core_poll();
        }
        housekeeping_tick();
    }
};

// Housekeeping compares link_alive with the state it saw before. The rising edge sends the hello
// and the layer query at once and arms the full sync, which app_core_poll runs when it falls due.
TEST_F(Housekeeping, FirstAnswerSendsHelloLayerQueryAndOneSyncASecondLater) {
    housekeeping_tick(); // offline: nothing link-related
    EXPECT_EQ(count("hello"), 0);
    answer();
    housekeeping_tick();
    EXPECT_EQ(count("hello"), 1);
    EXPECT_EQ(count("LAYER="), 1);
    EXPECT_EQ(link_states, std::vector<bool>{true});
    EXPECT_EQ(count("sync"), 0);

    // 999 ms is one short of the delay, and the next millisecond completes it.
    clock.advance(999);
    app_core_poll();
    EXPECT_EQ(count("sync"), 0) << "the full sync waits one second";
    clock.advance(1);
    app_core_poll();
    EXPECT_EQ(count("sync"), 1);

    // Ten more seconds with a steady link bring no new edge, so none of the counts may grow.
    for (int i = 0; i < 10; ++i) second(true);
    EXPECT_EQ(count("hello"), 1);
    EXPECT_EQ(count("LAYER="), 1);
    EXPECT_EQ(count("sync"), 1);
    EXPECT_EQ(link_states, std::vector<bool>{true});
}

// The link is lost once the silence reaches 5100 ms, limit included: 5099 still counts as alive.
TEST_F(Housekeeping, WatchdogDropsTheLinkAt5100Ms) {
    answer();
    housekeeping_tick();
    uint32_t rx = last_rx_tick;
    clock.set(rx + 5099);
    housekeeping_tick();
    EXPECT_TRUE(link_alive);
    clock.set(rx + 5100);
    housekeeping_tick();
    EXPECT_FALSE(link_alive);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(link_states, (std::vector<bool>{true, false}));
    housekeeping_tick();
    EXPECT_EQ(link_states.size(), 2u) << "the lost edge is acted on once";
}

// The link comes up three times in each row, and each time sends a hello. With no_reconnect the
// first connection still gets its sync, while the two later ones do not, hence 1 against 3.
TEST_F(Housekeeping, EachComeBackSyncsUnlessNoReconnect) {
    struct Row {
        const char* name;
        bool no_reconnect;
        int syncs_after_two_comebacks;
    };
    for (const Row& row : {Row{"reconnect", false, 3}, Row{"no_reconnect", true, 1}}) {
        SCOPED_TRACE(row.name);
        SetUp();
        // Set after SetUp, because app_core_init runs in there.
        no_reconnect = row.no_reconnect;
        for (int up = 0; up < 3; ++up) {
            // Three answering seconds are enough for the one-second sync to run. In the silent
            // stretch the check at 5000 ms still passes and the one at 6000 ms drops the link, so
            // seven seconds leave one to spare.
            for (int i = 0; i < 3; ++i) second(true);
            for (int i = 0; i < 7; ++i) second(false); // > 5100 ms silent: lost
            EXPECT_FALSE(link_alive);
        }
        EXPECT_EQ(count("hello"), 3);
        EXPECT_EQ(count("sync"), row.syncs_after_two_comebacks);
    }
}

TEST_F(Housekeeping, FlappingLinkStillSyncsOncePerPendingSync) {
    answer();
    housekeeping_tick(); // up: sync due in 1 s
    // Cleared by hand to get the falling edge without waiting for the watchdog.
    link_alive = false;
    housekeeping_tick(); // lost before the sync ran
    answer();
    housekeeping_tick(); // up again: the pending sync is re-armed, not doubled
    clock.advance(1000);
    app_core_poll();
    // A second poll at the same tick shows that the sync is disarmed once it has run.
    app_core_poll();
    EXPECT_EQ(count("sync"), 1);
}

// Types 3 and 4 close the link at the moment of loss and open it again later; types 1 and 2 leave
// it alone. The link state is reported in the same way for each type.
TEST_F(Housekeeping, LosingTheLinkReopensOnlyTcpAndNone) {
    struct Row {
        int type;
        int closes_at_loss;
        int opens_in_25_ticks;
    };
    for (const Row& row : {Row{1, 0, 0}, Row{2, 0, 0}, Row{3, 1, 2}, Row{4, 1, 2}}) {
        SCOPED_TRACE("link type " + std::to_string(row.type));
        SetUp();
        type = row.type;
        answer();
        housekeeping_tick();
        // Drops the calls made while connecting, so the counts below belong to the loss alone.
        calls.clear();
        link_alive = false; // lost at this tick
        housekeeping_tick();
        // Has to be checked before the ticks below, since a re-open issues a close of its own.
        EXPECT_EQ(count("close"), row.closes_at_loss);
        EXPECT_EQ(count("open"), 0);
        // With the tick that saw the loss this makes 25, enough for two re-opens ten ticks apart
        // but not for a third.
        for (int i = 1; i < 25; ++i) housekeeping_tick();
        EXPECT_EQ(count("open"), row.opens_in_25_ticks);
        EXPECT_EQ(link_states, (std::vector<bool>{true, false}));
    }
}

// The link has never been up here, so re-opening does not depend on a loss. The clock stands still
// throughout, which shows that the interval counts housekeeping calls and not milliseconds.
TEST_F(Housekeeping, TcpReopensEveryTenTicksWhileTheMixerIsSilent) {
    type = 3;
    std::vector<int> open_ticks;
    for (int t = 1; t <= 30; ++t) {
        size_t before = calls.size();
        housekeeping_tick();
        for (size_t i = before; i < calls.size(); ++i)
            if (calls[i] == "open") {
                open_ticks.push_back(t);
                // Stops the test before calls[i - 1] could reach in front of the list.
                ASSERT_GE(i, 1u);
                EXPECT_EQ(calls[i - 1], "close") << "re-open closes first";
            }
    }
    EXPECT_EQ(open_ticks, (std::vector<int>{10, 20, 30}));
}

// No answer arrives in these rows, so the requests go out without a live link. The lock request
// needs the heartbeat on, the online lock not disabled and a device that is not local. The status
// requests need the heartbeat on and no device list showing.
TEST_F(Housekeeping, Heartbeats) {
    struct Row {
        const char* name;
        bool heartbeat, no_lock, local, devlist;
        bool lock_request, status_requests;
    };
    const Row rows[] = {
        {"defaults", true, false, false, false, true, true},
        {"heartbeat off", false, false, false, false, false, false},
        {"online lock off", true, true, false, false, false, true},
        {"local device", true, false, true, false, false, true},
        {"device list up", true, false, false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        heartbeat_enabled = row.heartbeat;
        no_online_lock = row.no_lock;
        local_device = row.local;
        // Assigned in each row because SetUp does not reset it.
        devlist_up = row.devlist;
        housekeeping_tick();
        EXPECT_EQ(count("req 1"), row.lock_request ? 1 : 0);
        EXPECT_EQ(count("range 5279-5292"), row.status_requests ? 1 : 0);
        // Id 5280 already lies inside the range 5279 to 5292 and is still asked for separately.
        EXPECT_EQ(count("req 5280"), row.status_requests ? 1 : 0);
    }
}

// Blocking follows changes and not ticks: a call is made when the wanted state differs from the
// present one. Mode 0 does not block, mode 2 does, and mode 1 blocks unless the player is current.
TEST_F(Housekeeping, TouchBlockerFollowsPanelMode) {
    housekeeping_tick();
    EXPECT_EQ(count("block") + count("unblock"), 0);
    panel_mode = 2;
    housekeeping_tick();
    housekeeping_tick();
    EXPECT_EQ(count("block"), 1) << "created once, not per tick";
    panel_mode = 1;
    player_current = true; // mode 1 leaves the player usable
    housekeeping_tick();
    EXPECT_EQ(count("unblock"), 1);
    player_current = false;
    housekeeping_tick();
    EXPECT_EQ(count("block"), 2);
    panel_mode = 0;
    housekeeping_tick();
    EXPECT_EQ(count("unblock"), 2);
}

// A 0x prefix or a hex letter selects base 16, so "12a" is 0x12A, 298, while "12" stays decimal.
// Leading spaces are skipped. An inner space, a foreign letter, no digits, a null pointer or a
// value above 0xFFFFFFFF gives 0, so a caller cannot tell these from a real zero.
TEST(ParseNumber, DecimalOrHex) {
    struct Row {
        const char* text;
        uint32_t value;
    };
    const Row rows[] = {
        {"12", 12},
        {"0x1F", 31},
        {"12a", 0x12A},
        {"1 2", 0},
        {"", 0},
        {"   ", 0},
        {"  57346", 57346},
        {"0xE002", 0xE002},
        {"0x31", 0x31},
        {"0x", 0},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0},
        {"0x100000000", 0},
        {"zz", 0},
    };
    for (const Row& r : rows) EXPECT_EQ(parse_number(r.text), r.value) << '"' << r.text << '"';
    EXPECT_EQ(parse_number(nullptr), 0u);
}

TEST(AppVersion, FromBuildDate) {
    struct Row {
        const char* date;
        const char* version;
    };
    // The input has the form of __DATE__, where a one-digit day is padded with a space. The
    // version takes the last two digits of the year, then month and day with two digits each: Jan
    // 3 2025 becomes 25.0103.
    const Row rows[] = {
        {"Dec 15 2026", "v1.0.26.1215"},
        {"Jan  3 2025", "v1.0.25.0103"},
        {"Sep 30 2031", "v1.0.31.0930"},
        {"Xyz  7 2026", "v1.0.26.0107"}, // unknown month counts as January
    };
    for (const Row& r : rows) EXPECT_EQ(app_version_from_date(r.date), r.version) << r.date;
    // rfind from position 0 can match at the very start alone, which makes it a prefix test that
    // holds on whatever day the build is made.
    EXPECT_EQ(app_version_string().rfind("v1.0.", 0), 0u);
}

TEST(LinkWakeup, PostsTheLoopSemaphore) {
    app_core_init();
    link_wakeup(); // no semaphore yet: harmless
    loop_sem = sem_create();
    link_wakeup();
    EXPECT_TRUE(sem_wait(loop_sem, 0));
    // One post, one successful wait: the wakeup sent before the semaphore existed was not saved
    // up.
    EXPECT_FALSE(sem_wait(loop_sem, 0));
    sem_destroy(loop_sem);
    // The pointer is global, so it must not keep naming a destroyed semaphore that a later
    // link_wakeup would post to.
    loop_sem = nullptr;
}

} // namespace
