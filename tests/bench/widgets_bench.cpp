// Prints what the widgets cost: a layer-page row of 16 strips repainted (median ms per frame,
// offscreen), the real layer page's 16-strip view repainted while its meters stream, 64 meters
// updated at 50 Hz (share of one core), and one EQ recalculation with a high-pass, a low-pass and
// 7 bands over 300 columns. Goals: a frame well under 8 ms, meters under 5 % of a core.
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/app_core.h"
#include "app/console/app_qt.h"
#include "app/model/strips.h"
#include "app/protocol/panel.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/home.h"
#include "ui/pages/layer.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/level_meter.h"
#include "ui/widgets/scroll_row.h"

namespace {

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(torvika);
    ui_fonts_init();
    strips_init();

    // 1. A row of 16 strips as the layer page lays them out, repainted after a meter tick.
    QWidget row;
    auto* lay = new QHBoxLayout(&row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    std::vector<ChannelStrip*> strips;
    for (int i = 0; i < 16; ++i) {
        auto* s = new ChannelStrip;
        s->setMinimumWidth(140);
        s->setBackground(QColor(0x31, 0x30, 0x31));
        s->fader()->setKnobImage(QStringLiteral("res/assets/slider/normal/img_slider_grey.png"));
        s->setMeters(i % 3 == 0 ? 1 : 0);
        s->setMeterRange(-1, 0, 120);
        s->setLevel(-5);
        s->setName(QStringLiteral("CH%1").arg(i + 1));
        strips.push_back(s);
        lay->addWidget(s);
    }
    row.resize(16 * 141, 700);
    row.show();
    QApplication::processEvents();
    QImage frame(row.size(), QImage::Format_ARGB32_Premultiplied); // what Qt's raster backing store uses
    std::vector<double> frames;
    for (int f = 0; f < 60; ++f) {
        for (size_t i = 0; i < strips.size(); ++i) strips[i]->setMeter(-1, int((f * 7 + i * 13) % 121));
        const double t0 = now_ms();
        QPainter p(&frame);
        row.render(&p);
        p.end();
        frames.push_back(now_ms() - t0);
    }
    std::printf("row of 16 strips with meters, full repaint: median %.2f ms per frame (%dx%d)\n",
                median(frames), row.width(), row.height());

    // 2. The layer page itself, on its third view (16 strips): every 20 ms the meters move and the
    // view is drawn again, as the window would draw it.
    {
        core_reset();
        app_install_ui_hooks(); // the layer keys reach the pages as in the console
        page_register(nullptr);
        QWidget screen;
        screen.resize(1280, 800);
        ui_screen_set(&screen);
        main_page_build(&screen);
        screen.show();
        select_layer(2);
        QApplication::processEvents();
        ScrollRow* view = layer_page_view(2);
        std::vector<ChannelStrip*> shown;
        for (int i = 0; i < view->count(); ++i) shown.push_back(static_cast<ChannelStrip*>(view->item(i)));
        QImage surface(view->size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> repaints;
        for (int f = 0; f < 60; ++f) {
            for (size_t i = 0; i < shown.size(); ++i) shown[i]->setMeter(-1, int((f * 7 + i * 13) % 121));
            const double t0 = now_ms();
            QPainter p(&surface);
            view->render(&p);
            p.end();
            repaints.push_back(now_ms() - t0);
        }
        std::printf(
            "layer page, view of %zu strips with meters streaming: median %.2f ms per frame (%dx%d)\n",
            shown.size(), median(repaints), view->width(), view->height());
        ui_screen_set(nullptr);
    }

    // 3. 64 meters fed at 50 Hz for one simulated second: each update repaints only its meter.
    std::vector<LevelMeter*> meters;
    QWidget holder;
    for (int i = 0; i < 64; ++i) {
        auto* m = new LevelMeter(&holder);
        m->setRange(0, 120);
        m->setGeometry(i * 12, 0, 8, 560);
        meters.push_back(m);
    }
    holder.resize(64 * 12, 560);
    holder.show();
    QApplication::processEvents();
    QImage meter_surface(QSize(8, 560), QImage::Format_ARGB32_Premultiplied);
    const double c0 = cpu_ms();
    for (int tick = 0; tick < 50; ++tick) {
        for (size_t i = 0; i < meters.size(); ++i) {
            meters[i]->setValue(int((tick * 5 + i * 11) % 121));
            QPainter p(&meter_surface);
            meters[i]->render(&p);
        }
    }
    const double meter_cpu = cpu_ms() - c0;
    std::printf("64 meters at 50 Hz: %.1f ms CPU per second = %.2f %% of one core\n", meter_cpu,
                meter_cpu / 10.0);

    // 4. One EQ recalculation: high-pass, low-pass and 7 bands over 300 columns.
    EqGraph eq;
    eq.resize(340, 160);
    eq.show();
    QApplication::processEvents();
    for (int extra = 0; eq.plotRect().width() != 300 && extra < 200; ++extra)
        eq.resize(eq.width() + (eq.plotRect().width() < 300 ? 1 : -1), 160);
    eq.addHpf(40, 24);
    eq.addLpf(16000, 25);
    const double bf[] = {50, 117.68, 276.96, 651.84, 1534.13, 3610.64, 8497.81};
    for (double f : bf) eq.addBand(f, 3, 1.4);
    std::vector<double> recalcs;
    for (int r = 0; r < 40; ++r) {
        eq_filter_set_gain(eq.band(r % 7), (r % 2) ? 4.0 : -4.0);                // one band changes
        for (int b = 0; b < 7; ++b) eq_filter_set_q(eq.band(b), 1.0 + 0.01 * r); // ... or all of them
        eq_filter_set_freq(eq.hpf(), 40 + r);
        eq_filter_set_freq(eq.lpf(), 16000 - r);
        const double t0 = now_ms();
        eq.recalculate();
        recalcs.push_back(now_ms() - t0);
    }
    std::printf("EQ recalculation, 2 filters + 7 bands at %d columns: median %.3f ms\n",
                eq.plotRect().width(), median(recalcs));
    return 0;
}
