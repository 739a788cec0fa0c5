// The channel info panel against the simulator: which sends each card shows for a bus, the main
// bus and an effect unit, reports redrawing the cards, the kinds' colours, meters only from a live
// mixer, and one copy per owner page.
#include "tests/pages/page_rig.h"

#include "app/model/strips.h"
#include "app/protocol/link_state.h"
#include "app/protocol/param_live.h"
#include "ui/framework/colors.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/return_ctx.h"
#include "ui/pages/chinfo.h"
#include "ui/pages/efx.h"
#include "ui/pages/input.h"
#include "ui/pages/output.h"
#include "ui/widgets/chinfo_card.h"
#include "ui/widgets/level_meter.h"

#include <gtest/gtest.h>

#include <QProgressBar>

#include <functional>
#include <set>

namespace {

constexpr uint32_t WAIT_MS = 3000;

ParamId in(int index, int field) {
    return param_id(STRIP_INPUT, index, field);
}

class ChannelInfo : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
    }
    void TearDown() override { return_ctx_reset(); }
    void at_mixer(ParamId id, uint16_t v) {
        rig->sim.with_mixer([id, v](SimMixer& m) { m.set_param_quiet(id, v); });
    }
    // The panel of bus `bus` as the output page's "输入" opens it.
    PageObj* open_for_bus(int bus) {
        EXPECT_TRUE(rig->sync());
        open_strip_page(STRIP_BUS, bus);
        rig->pump();
        output_page_show_panel(PAGE_CHINFO);
        rig->pump();
        return page_host_current(output_page_floating_host());
    }
    PageObj* open_for_fx(int unit) {
        EXPECT_TRUE(rig->sync());
        open_strip_page(STRIP_FX, unit);
        rig->pump();
        click(efx_page_button("info"), efx_page_button("info")->rect().center());
        rig->pump();
        return page_host_current(efx_page_floating_host());
    }
    // The card of a source, nullptr when the panel has none.
    static ChinfoCard* card_of(PageObj* p, int kind, int index) {
        for (int i = 0; i < chinfo_card_count(p); ++i)
            if (chinfo_card_source(p, i) == (kind << 8 | index)) return chinfo_card(p, i);
        return nullptr;
    }
    static QString level_text(ParamId id) {
        const double db = param_display_value(id);
        ChinfoCard probe;
        probe.setLevel(false, float(db));
        return probe.levelLabel(false)->text();
    }
    std::unique_ptr<PageRig> rig;
};

TEST_F(ChannelInfo, CardsFollowTheLayersWithTheirKindsColours) {
    PageObj* p = open_for_bus(3);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(chinfo_card_count(p), 31);
    for (int i = 0; i < 31; ++i) {
        const int kind = chinfo_card_source(p, i) >> 8;
        EXPECT_EQ(chinfo_card(p, i)->color(),
                  color565(kind == STRIP_FX ? CHINFO_FX_COLOR : CHINFO_INPUT_COLOR))
            << i;
    }
    EXPECT_EQ(card_of(p, STRIP_INPUT, 4)->nameLabel()->text(), "CH5");
    EXPECT_EQ(card_of(p, STRIP_INPUT, INPUT_DIGI)->nameLabel()->text(),
              QString::fromUtf8(strip_default_name(STRIP_INPUT, INPUT_DIGI)));
    EXPECT_EQ(card_of(p, STRIP_FX, 1)->nameLabel()->text(), "EFX2");
}

TEST_F(ChannelInfo, BusCardsShowTheirSendsAndAReportRedrawsWithinATick) {
    at_mixer(in(2, 13 + 3), 0x8000 | 900);
    at_mixer(in(26, 13 + 3), 700);
    at_mixer(in(27, 13 + 3), 500);
    at_mixer(param_id(STRIP_FX, 0, 183 + 3), 800);
    PageObj* p = open_for_bus(3);
    ChinfoCard* mono = card_of(p, STRIP_INPUT, 2);
    EXPECT_EQ(mono->levelLabel(false)->text(), level_text(in(2, 16)));
    EXPECT_TRUE(mono->pBadge()->isVisible());
    ChinfoCard* stereo = card_of(p, STRIP_INPUT, 26);
    ASSERT_TRUE(stereo->stereo());
    EXPECT_EQ(stereo->levelLabel(false)->text(), level_text(in(26, 16)));
    EXPECT_EQ(stereo->levelLabel(true)->text(), level_text(in(27, 16))) << "the right channel's send";
    ChinfoCard* fx = card_of(p, STRIP_FX, 0);
    EXPECT_TRUE(fx->isVisible());
    EXPECT_EQ(fx->levelLabel(false)->text(), level_text(param_id(STRIP_FX, 0, 186)));

    rig->sim_set(in(2, 16), 1100);
    ASSERT_TRUE(rig->pump_until([] { return dc_get(in(2, 16)) == 1100; }, WAIT_MS));
    rig->pump();
    EXPECT_EQ(mono->levelLabel(false)->text(), level_text(in(2, 16)));
    EXPECT_FALSE(mono->pBadge()->isVisible());
}

TEST_F(ChannelInfo, MainBusCardsShowBothSidesOfThePair) {
    at_mixer(in(5, 13 + 16), 600);
    at_mixer(in(5, 13 + 17), 1000);
    at_mixer(in(28, 13 + 16), 700);
    at_mixer(in(29, 13 + 17), 400);
    PageObj* p = open_for_bus(16);
    ChinfoCard* mono = card_of(p, STRIP_INPUT, 5);
    ASSERT_TRUE(mono->stereo()) << "a mono input shows its sends to both main buses";
    EXPECT_EQ(mono->levelLabel(false)->text(), level_text(in(5, 29)));
    EXPECT_EQ(mono->levelLabel(true)->text(), level_text(in(5, 30)));
    ChinfoCard* stereo = card_of(p, STRIP_INPUT, 28);
    EXPECT_EQ(stereo->levelLabel(false)->text(), level_text(in(28, 29)));
    EXPECT_EQ(stereo->levelLabel(true)->text(), level_text(in(29, 30)));
}

TEST_F(ChannelInfo, EffectOwnerHidesEffectCardsAndShowsTheSendsToTheUnit) {
    at_mixer(in(7, 33), 900);
    PageObj* p = open_for_fx(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(card_of(p, STRIP_FX, 0)->isVisible());
    EXPECT_FALSE(card_of(p, STRIP_FX, 1)->isVisible());
    EXPECT_EQ(card_of(p, STRIP_INPUT, 7)->levelLabel(false)->text(), level_text(in(7, 33)));
}

// Each owner page keeps its own copy: the effect page's copy never answers for a bus.
TEST_F(ChannelInfo, EachOwnerAddressesItsOwnCopy) {
    PageObj* fx = open_for_fx(1);
    PageObj* out = open_for_bus(5);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(fx, out);
    EXPECT_EQ(chinfo_owner(fx), STRIP_FX << 8 | 1);
    EXPECT_EQ(chinfo_owner(out), STRIP_BUS << 8 | 5);
}

// Card -> input page -> Back lands on the same effect unit with the panel shown.
TEST_F(ChannelInfo, BackFromASourceReturnsToTheEffectWithThePanel) {
    PageObj* p = open_for_fx(1);
    ASSERT_NE(p, nullptr);
    ChinfoCard* c = card_of(p, STRIP_INPUT, 6);
    click(c, c->rect().center());
    rig->pump();
    ASSERT_EQ(rig->shown_working_page()->id(), PAGE_INPUT);
    QWidget* back = input_page_button("back");
    click(back, back->rect().center());
    rig->pump();
    ASSERT_EQ(rig->shown_working_page()->id(), PAGE_EFX);
    EXPECT_EQ(efx_page_unit(), 1);
    EXPECT_TRUE(floating_host_is_open(efx_page_floating_host()));
    EXPECT_EQ(page_host_current(efx_page_floating_host()), p);
}

// Once the panel is closed its meters stop for good: neither showing nor opening its owner page
// again reads a card's meter word.
TEST_F(ChannelInfo, MetersRunOnlyWhileThePanelIsShown) {
    std::set<ParamId> card_words;
    for (int index = 0; index < INPUT_COUNT; ++index) {
        uint8_t odd = 0;
        const ParamId w = meter_param_of(STRIP_INPUT, index, &odd);
        if (w != PARAM_NONE) card_words.insert(w);
    }
    auto card_reads = [&] {
        int n = 0;
        for (ParamId id : rig->reads()) n += int(card_words.count(id));
        return n;
    };
    struct Row {
        const char* name;
        int kind, index;
        PageHost* (*host)();
        std::function<PageObj*()> open;
    } rows[] = {
        {"bus 3", STRIP_BUS, 3, output_page_floating_host, [this] { return open_for_bus(3); }},
        {"FX 1", STRIP_FX, 0, efx_page_floating_host, [this] { return open_for_fx(0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The owner's own strip meter may share a word with inputs (an effect unit does).
        uint8_t odd = 0;
        card_words.erase(meter_param_of(r.kind, r.index, &odd));
        PageObj* p = r.open();
        ASSERT_NE(p, nullptr);
        rig->sent.clear();
        rig->pump(300);
        ASSERT_GT(card_reads(), 0) << "the shown panel reads its cards' meters";

        click(chinfo_back_button(p), chinfo_back_button(p)->rect().center());
        rig->pump();
        ASSERT_FALSE(floating_host_is_open(r.host()));
        // Away to a page without meters, and back.
        open_settings();
        rig->pump();
        open_strip_page(r.kind, r.index);
        rig->pump();
        ASSERT_FALSE(floating_host_is_open(r.host()));
        rig->pump(200); // reads asked for before are answered
        rig->sent.clear();
        rig->pump(300);
        EXPECT_EQ(card_reads(), 0);
    }
}

// Meters show only what the meter stream allows: with meters excluded (the debug option, a screen
// lock, a scene call) they fall to nothing.
TEST_F(ChannelInfo, MetersShowOnlyALiveMixer) {
    uint8_t odd = 0;
    const ParamId word = meter_param_of(STRIP_INPUT, 0, &odd);
    rig->sim.with_mixer([word](SimMixer& m) { m.pin_meter(word, 0x7F7F); });
    PageObj* p = open_for_bus(3);
    LevelMeter* m = card_of(p, STRIP_INPUT, 0)->meter(false);
    ASSERT_TRUE(rig->pump_until([&] { return m->value() == 120; }, WAIT_MS));
    no_spectrum_sync = true;
    rig->pump(100); // a read already asked for may still land
    rig->sent.clear();
    // The loud word stays in the datacenter: only the page's gate can let the meter fall.
    ASSERT_EQ(dc_get(word), 0x7F7F);
    EXPECT_TRUE(rig->pump_until([&] { return m->value() == 0; }, WAIT_MS));
    for (ParamId id : rig->reads()) EXPECT_NE(id, word) << "no meter read while excluded";
    no_spectrum_sync = false;
}

} // namespace
