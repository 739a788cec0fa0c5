// The copy settings page against the simulator: what a copy writes at the mixer, what it leaves
// alone, and the result it shows.
#include "tests/pages/page_rig.h"

#include "app/protocol/channel_copy.h"
#include "app/protocol/strip_state.h"
#include "ui/pages/set_copy.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"
#include "ui/widgets/choice_popup.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Clicks through the copy settings page and compares the mixer's whole parameter table before and
// after, so stray writes show as well as missing ones. A test seeds the source strip with
// set_fields, ticks targets, presses copy and lets copy_done wait for the end; the status text
// then tells success from failure. The linked-pair test looks at the console's sent writes
// instead, and the last test cuts the mixer's hearing to force a failure.
constexpr uint32_t WAIT_MS = 5000;

class CopyPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        // The copy state is reached through free functions and does not belong to the rig, so each
        // test clears it before using the page.
        channel_copy_reset();
        ASSERT_TRUE(rig->sync());
        setting_page_open(PAGE_SET_COPY - PAGE_SET_SCENE); // the menu lists ids 15..20 in order
        rig->pump();
        ASSERT_NE(page_find_shown(page_root(), PAGE_SET_COPY), nullptr);
    }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    // Without this call the page copies from index 0 of the kind, which several tests rely on. The
    // list takes the pick only with its OK button.
    void choose_source(int kind, int index) {
        tap(copy_page_source(kind));
        ChoicePopup* list = copy_page_source_list(kind);
        ASSERT_TRUE(list->isVisible());
        rig->pump(); // laid out
        tap(list->button(index));
        tap(list->okButton());
    }
    QString status(int kind) { return copy_page_status(kind)->text(); }
    static QString name(int kind, int index) { return QString::fromUtf8(strip_default_name(kind, index)); }
    // Waits for the end of a copy, not for success: a failed copy passes too, so callers check the
    // status. Both conditions are needed because the copy going idle and the page replacing its
    // progress text are separate events.
    bool copy_done(int kind) {
        return rig->pump_until([&] { return !channel_copy_busy() && !status(kind).startsWith("正在"); },
                               WAIT_MS);
    }
    // Every id of the fields first..first+count-1 of (kind, index) holds the values base, base+1, …
    void set_fields(int kind, int index, int first, int count, uint16_t base) {
        // Rising values give each field its own number, so a field copied to the wrong place
        // shows: base 100 puts 103 in field first + 3. count must be at least 1, since the wait
        // below reads the last pair.
        std::vector<std::pair<ParamId, uint16_t>> pairs;
        for (int k = 0; k < count; ++k)
            pairs.emplace_back(param_id(kind, index, first + k), uint16_t(base + k));
        rig->sim.with_mixer([&](SimMixer& m) { m.mixer_set_many(pairs); });
        // The page copies from what the console holds, so the change has to arrive there first;
        // the last pair stands for the batch.
        ASSERT_TRUE(
            rig->pump_until([&] { return dc_get(pairs.back().first) == pairs.back().second; }, WAIT_MS));
    }
    // Returns a copy, so a table taken before a copy stays as it was while the mixer changes.
    std::vector<uint16_t> sim_params() {
        return rig->sim.with_mixer([](SimMixer& m) { return m.params(); });
    }
    std::unique_ptr<PageRig> rig;
};

TEST_F(CopyPage, InputThreeOntoFiveLeavesFourAlone) {
    set_fields(STRIP_INPUT, 2, 0, COPY_INPUT_FIELDS, 100);
    const std::vector<uint16_t> before = sim_params();
    choose_source(STRIP_INPUT, 2);
    EXPECT_EQ(copy_page_source(STRIP_INPUT)->text(), name(STRIP_INPUT, 2));
    tap(copy_page_target(STRIP_INPUT, 2)); // the source itself: never written
    tap(copy_page_target(STRIP_INPUT, 4));
    tap(copy_page_copy_button(STRIP_INPUT));
    // No pump since the tap, so the progress text has to be set within the click itself.
    EXPECT_EQ(status(STRIP_INPUT), "正在复制...");
    ASSERT_TRUE(copy_done(STRIP_INPUT));
    EXPECT_EQ(status(STRIP_INPUT), "复制完成！");

    const std::vector<uint16_t> after = sim_params();
    for (int k = 0; k < COPY_INPUT_FIELDS; ++k) {
        EXPECT_EQ(after[param_id(STRIP_INPUT, 4, k)], 100 + k) << "field " << k;
        // Input 4 lies between source and target and would show an index that is off by one.
        EXPECT_EQ(after[param_id(STRIP_INPUT, 3, k)], before[param_id(STRIP_INPUT, 3, k)])
            << "input 4, field " << k;
        EXPECT_EQ(after[param_id(STRIP_INPUT, 2, k)], before[param_id(STRIP_INPUT, 2, k)])
            << "the source, field " << k;
    }
    EXPECT_TRUE(rig->pump_until([] { return copy_page_status(STRIP_INPUT)->text().isEmpty(); }, 3000))
        << "the result clears itself";
}

TEST_F(CopyPage, BusOneOntoFourCopiesTheBusFieldsOnly) {
    set_fields(STRIP_BUS, 0, COPY_BUS_FIRST_FIELD, COPY_BUS_FIELDS, 2000);
    const std::vector<uint16_t> before = sim_params();
    // No source is chosen, so bus 1, the page's starting source, is copied.
    tap(copy_page_target(STRIP_BUS, 3));
    tap(copy_page_copy_button(STRIP_BUS));
    ASSERT_TRUE(copy_done(STRIP_BUS));
    EXPECT_EQ(status(STRIP_BUS), "复制完成！");

    const std::vector<uint16_t> after = sim_params();
    const ParamId first = param_id(STRIP_BUS, 3, COPY_BUS_FIRST_FIELD);
    // Relies on the copied bus fields having consecutive ids, as does the range skipped below.
    for (int j = 0; j < COPY_BUS_FIELDS; ++j) EXPECT_EQ(after[first + j], 2000 + j) << "field " << j;
    // Effect parameters and meter words stand between the buses' blocks: none of them moved.
    for (ParamId id = 0; id < PARAM_COUNT; ++id) {
        // Meter words move by themselves and the target's block is meant to change; every other
        // id, the source bus included, must be equal.
        if (sim_is_meter(id) || (id >= first && id < first + COPY_BUS_FIELDS)) continue;
        // Stops at the first stray id instead of reporting a failure for each one in the table.
        ASSERT_EQ(after[id], before[id]) << "id " << id;
    }
}

TEST_F(CopyPage, LinkedPartnersAreNamedInTheResult) {
    pair_link_set(STRIP_INPUT, 0, true);
    // The link's own writes must be out before the log is cleared, or they would count as writes
    // of the copy.
    ASSERT_TRUE(rig->pump_until([] { return !dc_send_any(); }, WAIT_MS));
    rig->sent.clear();

    // Input 1 onto its own linked partner: nothing leaves, and the page says why.
    tap(copy_page_target(STRIP_INPUT, 1));
    tap(copy_page_copy_button(STRIP_INPUT));
    // A refused copy gives nothing to wait for, so a fixed time passes before the log is checked.
    rig->pump(300);
    EXPECT_TRUE(rig->writes().empty());
    EXPECT_FALSE(channel_copy_busy());
    EXPECT_EQ(status(STRIP_INPUT), name(STRIP_INPUT, 1) + " 与源通道链接, 未复制");

    // Input 3 onto input 1: input 2 follows through the link, and the result says so.
    tap(copy_page_target(STRIP_INPUT, 1)); // unchecked again
    tap(copy_page_target(STRIP_INPUT, 0));
    choose_source(STRIP_INPUT, 2);
    tap(copy_page_copy_button(STRIP_INPUT));
    ASSERT_TRUE(copy_done(STRIP_INPUT));
    EXPECT_EQ(status(STRIP_INPUT), "复制完成！\n" + name(STRIP_INPUT, 1) + " 经立体声链接一并改变");
}

TEST_F(CopyPage, WritesTheMixerNeverConfirmedAreReported) {
    // Seeded while the mixer still hears; the wait for the console's copy also ends before the
    // loss starts.
    set_fields(STRIP_INPUT, 0, 0, COPY_INPUT_FIELDS, 300);
    SimFaults deaf;
    deaf.loss_in = 1.0; // the mixer hears nothing from now on
    rig->sim.set_faults(deaf);
    tap(copy_page_target(STRIP_INPUT, 5));
    tap(copy_page_copy_button(STRIP_INPUT));
    // Allows more than WAIT_MS because the copy ends only once it gives up on the confirmations;
    // copy_done then waits for the text.
    ASSERT_TRUE(rig->pump_until([] { return !channel_copy_busy(); }, 20000));
    ASSERT_TRUE(copy_done(STRIP_INPUT));
    EXPECT_TRUE(status(STRIP_INPUT).startsWith("复制未完成")) << status(STRIP_INPUT).toStdString();
}

} // namespace
