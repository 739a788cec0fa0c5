// The DCA page against the simulator: member bits of a mono input, a stereo strip and a linked
// pair, the one-kind lock, "全部取消" emptying the whole group, one redraw per burst of member
// words, and groups outside 0..7 refused.
#include "tests/pages/page_rig.h"

#include "app/model/strips.h"
#include "app/protocol/groups.h"
#include "ui/pages/dca.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t WAIT_MS = 3000;

ParamId member_word(int group, int strip) {
    return param_id(STRIP_DCA, group, FIELD_DCA_MEMBERS + strip / 16);
}
uint16_t member_bit(int strip) {
    return uint16_t(1u << (strip % 16));
}

class DcaPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
    }
    void open_group(int group) {
        ASSERT_TRUE(rig->sync());
        open_strip_page(STRIP_DCA, group);
        rig->pump();
        ASSERT_EQ(rig->shown_working_page()->id(), PAGE_DCA);
        ASSERT_EQ(dca_page_group(), group);
    }
    void at_mixer(ParamId id, uint16_t v) {
        rig->sim.with_mixer([id, v](SimMixer& m) { m.set_param_quiet(id, v); });
    }
    bool sim_bits(int group, int strip, bool on) {
        return rig->pump_until(
            [&] { return ((rig->sim_param(member_word(group, strip)) & member_bit(strip)) != 0) == on; },
            WAIT_MS);
    }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    static bool checked(QWidget* w) { return w->property("checked").toBool(); }
    std::unique_ptr<PageRig> rig;
};

// Input 3 joins DCA 1: every bus and effect button locks; leaving unlocks them.
TEST_F(DcaPage, MonoInputAndTheKindLock) {
    open_group(1);
    QWidget* in3 = dca_page_button(STRIP_INPUT, 2);
    QWidget* aux1 = dca_page_button(STRIP_BUS, 0);
    QWidget* fx1 = dca_page_button(STRIP_FX, 0);
    ASSERT_TRUE(in3 && aux1 && fx1);
    EXPECT_EQ(dca_page_button(STRIP_BUS, BUS_MAIN_L), nullptr) << "the main buses have no button";
    tap(in3);
    EXPECT_TRUE(sim_bits(1, 2, true));
    EXPECT_TRUE(checked(in3));
    EXPECT_FALSE(aux1->isEnabled());
    EXPECT_FALSE(fx1->isEnabled());
    EXPECT_TRUE(dca_page_button(STRIP_INPUT, 10)->isEnabled());
    tap(in3);
    EXPECT_TRUE(sim_bits(1, 2, false));
    EXPECT_TRUE(aux1->isEnabled());
    EXPECT_TRUE(fx1->isEnabled());
}

// Members that have no button (the main bus, a DCA strip) lock nothing: with nothing shown
// checked every button stays usable.
TEST_F(DcaPage, MembersWithoutAButtonLockNothing) {
    struct Row {
        const char* name;
        int kind, index;
    } rows[] = {
        {"main bus", STRIP_BUS, BUS_MAIN_L},
        {"DCA strip", STRIP_DCA, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int strip = strip_number(r.kind, r.index);
        at_mixer(member_word(3, strip), member_bit(strip));
        open_group(3);
        QWidget* in1 = dca_page_button(STRIP_INPUT, 0);
        QWidget* aux1 = dca_page_button(STRIP_BUS, 0);
        QWidget* fx1 = dca_page_button(STRIP_FX, 0);
        ASSERT_TRUE(in1 && aux1 && fx1);
        for (QWidget* b : {in1, aux1, fx1}) {
            EXPECT_FALSE(checked(b));
            EXPECT_TRUE(b->isEnabled());
        }
        // A tap still works and locks the other kinds.
        tap(aux1);
        EXPECT_TRUE(sim_bits(3, strip_number(STRIP_BUS, 0), true));
        EXPECT_FALSE(in1->isEnabled());
        EXPECT_TRUE(aux1->isEnabled());
        tap(aux1);
        EXPECT_TRUE(sim_bits(3, strip_number(STRIP_BUS, 0), false));
        at_mixer(member_word(3, strip), 0);
    }
}

// The stereo strip 27/28 stands for both channels; a pair split at the mixer (only the right
// channel a member) is joined again by one tap, never split further.
TEST_F(DcaPage, StereoStripSetsBothChannelsAndJoinsASplitPair) {
    at_mixer(member_word(2, 27), member_bit(27));
    open_group(2);
    QWidget* st = dca_page_button(STRIP_INPUT, 26);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(dca_page_button(STRIP_INPUT, 27), nullptr);
    tap(st);
    EXPECT_TRUE(sim_bits(2, 26, true));
    EXPECT_TRUE(sim_bits(2, 27, true));
    tap(st);
    EXPECT_TRUE(sim_bits(2, 26, false));
    EXPECT_TRUE(sim_bits(2, 27, false));
}

// Inputs 5 and 6 linked (bit 2 of 5118): adding input 5 adds input 6 as well.
TEST_F(DcaPage, LinkedPairJoinsTogether) {
    at_mixer(PARAM_INPUT_LINKS, 1 << 2);
    open_group(3);
    tap(dca_page_button(STRIP_INPUT, 4));
    EXPECT_TRUE(sim_bits(3, 4, true));
    EXPECT_TRUE(sim_bits(3, 5, true));
    ASSERT_TRUE(rig->pump_until([] { return dca_page_button(STRIP_INPUT, 5)->property("checked").toBool(); },
                                WAIT_MS));
}

// "全部取消" zeroes every member word: the main bus, which has no button, leaves too.
TEST_F(DcaPage, ClearEmptiesTheWholeGroup) {
    const int main_strip = strip_number(STRIP_BUS, BUS_MAIN_L);
    at_mixer(member_word(4, main_strip), member_bit(main_strip));
    open_group(4);
    tap(dca_page_clear_button());
    for (int w = 0; w < 4; ++w)
        EXPECT_TRUE(rig->pump_until(
            [&] { return rig->sim_param(param_id(STRIP_DCA, 4, FIELD_DCA_MEMBERS + w)) == 0; }, WAIT_MS))
            << "word " << w;
    EXPECT_FALSE(dca_member(4, main_strip));
}

// A burst of member words from the mixer redraws the buttons once.
TEST_F(DcaPage, OneRedrawPerBurstOfMemberWords) {
    open_group(5);
    rig->pump(100);
    const int before = dca_page_refreshes();
    rig->sim.with_mixer([](SimMixer& m) {
        m.mixer_set_many(
            {{member_word(5, 0), 0x0003}, {member_word(5, 16), 0x0001}, {member_word(5, 32), 0}});
    });
    ASSERT_TRUE(rig->pump_until([] { return dca_member(5, 16); }, WAIT_MS));
    rig->pump(50);
    EXPECT_EQ(dca_page_refreshes() - before, 1);
    EXPECT_TRUE(dca_page_button(STRIP_INPUT, 0)->property("checked").toBool());
    EXPECT_TRUE(dca_page_button(STRIP_INPUT, 16)->property("checked").toBool());
}

TEST_F(DcaPage, RefusesGroupsOutsideTheEight) {
    open_group(6);
    page_notify_open(page_find(page_root(), PAGE_DCA), STRIP_DCA, 8, false);
    rig->pump();
    EXPECT_EQ(dca_page_group(), 6);
}

} // namespace
