// The link indicator and the link health panel against a simulator that loses a fifth of the
// datagrams each way: red before the link is up, amber with the count while values are still
// unconfirmed, green once the mixer has confirmed them all, red again once the console finds the
// mixer silent; the panel's figures are the link's. A mixer that never answers one id: the id is
// named in the panel, counted on the indicator and asked for seldom.
#include "tests/pages/page_rig.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/protocol/link_state.h"
#include "app/protocol/link_stats.h"
#include "app/protocol/text_cmd.h"
#include "ui/pages/layer.h"
#include "ui/pages/link_health.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/fader.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>

#include <algorithm>

namespace {

constexpr uint32_t SYNC_MS = 60000;

QString tr_q(const char* text) {
    return QString::fromUtf8(tr(text));
}

TEST(LinkHealthPage, IndicatorStatesAndPanelFiguresOnALossyLink) {
    SimServerConfig cfg = rig_sim_config();
    cfg.seed = 31;
    PageRig rig(cfg);
    ASSERT_TRUE(rig.started);
    rig.scramble_sim(31);
    SimFaults loss;
    loss.loss_in = loss.loss_out = 0.2;
    rig.sim.set_faults(loss);

    // Offline: red, and the panel says so.
    auto* indicator = static_cast<QAbstractButton*>(home_link_button());
    EXPECT_EQ(home_link_look(), HomeLinkLook::Offline);
    indicator->click();
    ASSERT_TRUE(link_health_panel_visible());
    EXPECT_EQ(link_health_panel_state(), tr_q("未连接"));
    EXPECT_EQ(link_health_panel_value(HealthRow::LastFrame), "-");
    EXPECT_EQ(link_health_panel_value(HealthRow::Address), "127.0.0.1");

    // The first answers bring the link up; housekeeping tells the screen.
    dc_request_all();
    ASSERT_TRUE(rig.pump_until([] { return link_alive; }, SYNC_MS));
    housekeeping_tick();
    EXPECT_TRUE(home_link_online());
    ASSERT_TRUE(rig.pump_until([] { return dc_unconfirmed_count() < 3000; }, SYNC_MS));
    home_link_refresh();
    EXPECT_EQ(home_link_look(), HomeLinkLook::Unconfirmed);
    EXPECT_TRUE(home_link_button()->toolTip().contains(
        QString::number(dc_unconfirmed_count() + dc_unconfirmed_names())));
    link_health_panel_refresh();
    EXPECT_EQ(link_health_panel_state(), tr_q("已连接"));
    EXPECT_GT(link_health_panel_value(HealthRow::Unconfirmed).toInt(), 0);

    // Every value confirmed despite the loss: green, and the panel counts what it took.
    ASSERT_TRUE(rig.pump_until([&] { return rig.synced(); }, SYNC_MS))
        << dc_unconfirmed_count() << " values still unconfirmed";
    ASSERT_TRUE(rig.pump_until([] { return !text_device_name().empty(); }, SYNC_MS));
    home_link_refresh();
    EXPECT_EQ(home_link_look(), HomeLinkLook::Confirmed);
    EXPECT_TRUE(home_link_button()->toolTip().isEmpty());
    ConsoleSimRig::Compare c = rig.compare_values();
    EXPECT_EQ(c.wrong + c.stale, 0);

    link_health_panel_refresh();
    LinkHealth h = link_health(tick_ms());
    EXPECT_EQ(link_health_panel_value(HealthRow::Name),
              QString::fromStdString(rig.sim.with_mixer([](SimMixer& m) { return m.identity().name; })));
    EXPECT_EQ(link_health_panel_value(HealthRow::Unconfirmed), "0");
    EXPECT_GT(link_health_panel_value(HealthRow::Retries).toULongLong(), 0u) << "a fifth of the answers lost";
    EXPECT_EQ(link_health_panel_value(HealthRow::Retries), QString::number(h.retries));
    EXPECT_EQ(link_health_panel_value(HealthRow::CrcErrors), "0") << "loss damages nothing";
    EXPECT_EQ(link_health_panel_value(HealthRow::FramingErrors), "0");
    EXPECT_TRUE(h.rtt_known);
    EXPECT_NE(link_health_panel_value(HealthRow::RoundTrip), "-");
    EXPECT_TRUE(h.sent_per_s > 0 && h.received_per_s > 0);

    // The mixer falls silent: the time since the last frame grows, and the console's own
    // housekeeping finds the link gone and turns the indicator red.
    SimFaults silent;
    silent.silent = true;
    rig.sim.set_faults(silent);
    QTimer housekeeping;
    housekeeping.setInterval(int(HOUSEKEEPING_PERIOD_MS));
    QObject::connect(&housekeeping, &QTimer::timeout, [] { housekeeping_tick(); });
    housekeeping.start();
    rig.pump(2000);
    link_health_panel_refresh();
    EXPECT_GE(link_health(tick_ms()).since_last_frame_ms, 1500u);
    EXPECT_NE(link_health_panel_value(HealthRow::LastFrame), "-");
    EXPECT_TRUE(link_alive) << "a short silence is not a lost link";
    ASSERT_TRUE(rig.pump_until([] { return home_link_look() == HomeLinkLook::Offline; },
                               LINK_TIMEOUT_MS + 2 * HOUSEKEEPING_PERIOD_MS));
    housekeeping.stop();
    EXPECT_FALSE(link_alive);
    link_health_panel_refresh();
    EXPECT_EQ(link_health_panel_state(), tr_q("未连接"));

    // Tapping the indicator again closes the panel.
    indicator->click();
    EXPECT_FALSE(link_health_panel_visible());
}

TEST(LinkHealthPage, AnIdTheMixerNeverAnswersIsNamedCountedAndSeldomAsked) {
    constexpr ParamId DEAF = 4000;
    PageRig rig;
    ASSERT_TRUE(rig.started);
    rig.sim.with_mixer([](SimMixer& m) { m.set_never_answer(DEAF, true); });
    dc_request_all();
    ASSERT_TRUE(rig.pump_until([] { return link_alive; }, SYNC_MS));
    housekeeping_tick();
    ASSERT_TRUE(rig.pump_until([] { return dc_unanswered_count() > 0; }, SYNC_MS));
    rig.pump(500);
    EXPECT_EQ(dc_unanswered_count(), 1) << "the mixer answers every other id";

    // The indicator stays amber and says how many; the panel names the id.
    home_link_refresh();
    EXPECT_EQ(home_link_look(), HomeLinkLook::Unconfirmed);
    EXPECT_EQ(home_link_badge(), 1);
    EXPECT_TRUE(home_link_button()->toolTip().contains(QString::asprintf(tr("其中%d个从未应答"), 1)))
        << home_link_button()->toolTip().toStdString();
    static_cast<QAbstractButton*>(home_link_button())->click();
    ASSERT_TRUE(link_health_panel_visible());
    char label[64];
    param_label(DEAF, label, sizeof label);
    EXPECT_EQ(link_health_panel_value(HealthRow::NeverAnswered), QString("1\n") + label);

    // From here on the id is asked for seconds apart, not many times a second.
    rig.sent.clear();
    rig.pump(6000);
    std::vector<ParamId> reads = rig.reads();
    const auto deaf_reads = std::count(reads.begin(), reads.end(), DEAF);
    EXPECT_GE(deaf_reads, 1) << "still asked for";
    EXPECT_LE(deaf_reads, 3);

    // The mixer answers it again: the count and the badge go.
    rig.sim.with_mixer([](SimMixer& m) { m.set_never_answer(DEAF, false); });
    ASSERT_TRUE(rig.pump_until([] { return dc_unanswered_count() == 0; }, 15000));
    home_link_refresh();
    EXPECT_EQ(home_link_badge(), 0);
    link_health_panel_refresh();
    EXPECT_EQ(link_health_panel_value(HealthRow::NeverAnswered), "0");
    link_health_panel_close();
}

// Mean brightness of the knob the fader draws.
int knob_brightness(Fader* f) {
    QImage im = f->grab().toImage();
    QRect k = f->knobRect().intersected(im.rect());
    long sum = 0, n = 0;
    for (int y = k.top(); y <= k.bottom(); ++y)
        for (int x = k.left(); x <= k.right(); ++x, ++n) sum += qGray(im.pixel(x, y));
    return n ? int(sum / n) : -1;
}

TEST(LinkHealthPage, LayerFadersLookFaintUntilTheMixerConfirmsTheirValue) {
    PageRig rig;
    ASSERT_TRUE(rig.started);
    rig.sim.with_mixer([](SimMixer& m) { m.set_param_quiet(param_id(STRIP_INPUT, 0, FIELD_FADER), 1200); });
    select_layer(0);
    rig.pump();
    ChannelStrip* strip = layer_page_strip(strip_number(STRIP_INPUT, 0));
    ASSERT_NE(strip, nullptr);
    Fader* f = strip->fader();
    EXPECT_TRUE(f->unconfirmed()) << "nothing is the mixer's word before the first read";
    const int faint = knob_brightness(f);

    dc_request_all();
    ASSERT_TRUE(rig.pump_until([&] { return rig.synced(); }, SYNC_MS));
    rig.pump(100);
    EXPECT_FALSE(f->unconfirmed());
    EXPECT_GT(knob_brightness(f), faint + 10);

    // A new full read while the mixer is silent: the value is the mixer's no more.
    SimFaults silent;
    silent.silent = true;
    rig.sim.set_faults(silent);
    dc_request_params();
    rig.pump(700);
    EXPECT_TRUE(f->unconfirmed());
    rig.sim.set_faults(SimFaults{});
    EXPECT_TRUE(rig.pump_until([&] { return !f->unconfirmed(); }, SYNC_MS));
}

} // namespace
