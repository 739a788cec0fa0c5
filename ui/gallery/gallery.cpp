// torvika-gallery: every custom widget in its states, for people to look at. With --shot DIR it
// writes one PNG per sheet and exits; --dpr 2 renders them at twice the pixel density.
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "app/model/fx_types.h"
#include "app/model/lang.h"
#include "app/model/strips.h"
#include "ui/framework/colors.h"
#include "ui/framework/resources.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/chinfo_card.h"
#include "ui/widgets/choice_popup.h"
#include "ui/widgets/dyn_graph.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/fader.h"
#include "ui/widgets/file_list.h"
#include "ui/widgets/gate_graph.h"
#include "ui/widgets/level_meter.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/scroll_row.h"
#include "ui/widgets/source_map.h"
#include "ui/widgets/spin_disc.h"
#include "ui/widgets/title_tile.h"
#include "ui/widgets/widget_util.h"

namespace {

// The console's page background behind every sheet.
const QColor SHEET_BG = color565(0x2124);

// Builds the frame shared by the sheets: a page with a title line and an empty body below it. The
// page is the return value and has no parent, so the caller owns it; the body comes back through
// the reference and belongs to the page. The body has no layout yet, so a sheet function puts its
// own on it or, like choice_sheet, places children by hand.
QWidget* sheet(const QString& title, QWidget*& body) {
    auto* w = new QWidget;
    // Once the page is a child of a scroll area, it would not paint its Window colour without
    // this.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, SHEET_BG);
    // Child widgets inherit this palette, which is what makes the title label white without
    // styling it.
    pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(10);
    auto* t = new QLabel(title, w);
    t->setFont(ui_font_get(20, true));
    col->addWidget(t);
    body = new QWidget(w);
    // The stretch gives the body the height that the title leaves over.
    col->addWidget(body, 1);
    return w;
}

// Puts a caption under a widget and returns the box holding both. Adding the child to the box's
// layout reparents it, so callers create it without a parent and the box deletes it later.
QWidget* captioned(QWidget* child, const QString& caption) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    // The stretch keeps spare height with the child rather than the caption. Centring it keeps a
    // narrow widget, such as a fixed 130 px fader, at its own width under a wider caption.
    col->addWidget(child, 1, Qt::AlignHCenter);
    auto* l = new QLabel(caption, box);
    l->setFont(ui_font_get(14));
    l->setAlignment(Qt::AlignCenter);
    // Overrides the white text inherited from the sheet, so captions look dimmer than the title.
    l->setStyleSheet(QStringLiteral("color:#c8c8c8;"));
    col->addWidget(l);
    return box;
}

// Sends one made-up left-button event to a widget, at a point in the widget's own coordinates.
void mouse(QWidget* w, QEvent::Type t, QPoint p) {
    // Qt separates the button that caused the event from the buttons held during it. A press has
    // left for both, a move has no causing button but left still held, which makes it a drag, and
    // a release has left as the cause and nothing held.
    QMouseEvent e(t, QPointF(p), w->mapToGlobal(QPointF(p)),
                  t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the event can live on the stack and the widget
    // has already reacted when the next line runs. postEvent() would need a heap event and a
    // running loop.
    QApplication::sendEvent(w, &e);
}

// Looks a text up by its Chinese key and turns the UTF-8 result into a QString. The language is
// applied at the moment of the call, so main sets it before it builds a sheet.
QString trq(const char* s) {
    return QString::fromUtf8(tr(s));
}

// ---- sheets ----

QWidget* fader_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("fader — scale mode 0 (to +10 dB) and mode 1 (to 0 dB)"), body);
    auto* grid = new QGridLayout(body);
    grid->setSpacing(14);
    // values and names run in parallel: entry i of one labels entry i of the other, in both rows
    // of the sheet.
    const float values[] = {-120, -5, 0, 10};
    const char* names[] = {"-∞", "-5 dB", "0 dB", "+10 dB"};
    // Both modes share grid row 0, mode 0 in columns 0 to 3 and mode 1 in 4 to 7. For example mode
    // 1 with i = 2 is the 0 dB fader in column 6.
    for (int mode = 0; mode < 2; ++mode) {
        for (int i = 0; i < 4; ++i) {
            auto* f = new Fader;
            f->setFixedSize(130, 300);
            f->setScaleMode(mode);
            f->setDb(values[i]);
            grid->addWidget(
                captioned(f, QStringLiteral("mode %1, %2").arg(mode).arg(QString::fromUtf8(names[i]))), 0,
                mode * 4 + i);
        }
    }
    // As the strips show them: transparent background, white scale, image knobs.
    const char* knobs[] = {"grey", "gold", "red", "blue", "orange", "green", "black", "grey"};
    // The second row repeats the modes and levels of the row above it column by column, so the two
    // looks can be compared. Column 6 has the black knob, mode 1 and values[2], 0 dB.
    for (int i = 0; i < 8; ++i) {
        // The holder supplies the strip colour that shows through the fader, whose own background
        // is switched off below. The fader fills it by setGeometry(), since the holder has no
        // layout.
        auto* holder = new QWidget;
        holder->setFixedSize(130, 300);
        holder->setAutoFillBackground(true);
        QPalette pal = holder->palette();
        pal.setColor(QPalette::Window, color565(0x3186));
        holder->setPalette(pal);
        auto* f = new Fader(holder);
        f->setGeometry(0, 0, 130, 300);
        f->setBackgroundVisible(false);
        f->setTextColor(Qt::white);
        f->setScaleMode(i < 4 ? 0 : 1);
        f->setKnobImage(
            QStringLiteral("res/assets/slider/normal/img_slider_%1.png").arg(QString::fromLatin1(knobs[i])));
        f->setDb(values[i % 4]);
        grid->addWidget(
            captioned(holder, QStringLiteral("%1 knob, %2")
                                  .arg(QString::fromLatin1(knobs[i]), QString::fromUtf8(names[i % 4]))),
            1, i);
    }
    return w;
}

// Shows one column per level, with the same value at three widths side by side.
QWidget* meter_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("level_meter — 0..120, widths 8 / 12 / 4 px"), body);
    auto* row = new QHBoxLayout(body);
    row->setSpacing(18);
    // The steps get closer near the top of the range, where 110, 115 and 120 follow each other.
    for (int v : {0, 20, 50, 70, 85, 100, 110, 115, 120}) {
        auto* box = new QWidget;
        auto* r = new QHBoxLayout(box);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(3);
        for (int wdt : {8, 12, 4}) {
            auto* m = new LevelMeter;
            m->setFixedSize(wdt, 300);
            m->setValue(v);
            r->addWidget(m);
        }
        row->addWidget(captioned(box, QStringLiteral("%1").arg(v)));
    }
    // Takes the spare width, so the columns stay together at the left instead of spreading out.
    row->addStretch(1);
    return w;
}

// Makes a graph with up to two cut filters and, if wanted, four fixed bands. A negative code
// leaves that filter out and its frequency is then ignored, as with the -1, 0 pair of the
// high-pass drag example. A null parent is fine when captioned() adopts the graph afterwards.
EqGraph* eq_with(QWidget* parent, int hp_code, double hp_f, int lp_code, double lp_f, bool bands,
                 QSize size) {
    auto* g = new EqGraph(parent);
    g->setFixedSize(size);
    // The order flips here: this function takes code then frequency, the graph takes frequency
    // then code.
    if (hp_code >= 0) g->addHpf(hp_f, hp_code);
    if (lp_code >= 0) g->addLpf(lp_f, lp_code);
    if (bands) {
        g->addBand(120, 4, 1.2);
        g->addBand(450, -6, 2.5);
        g->addBand(2500, 3.5, 0.7);
        g->addBand(8000, -3, 4);
    }
    // Comes after the last filter and band have been added, so one calculation covers them all.
    g->recalculate();
    return g;
}

// Builds four graphs in a two by two grid. Two of them are to be dragged later, so the sheet
// carries pointers to them as dynamic properties for eq_sheet_press() to find.
QWidget* eq_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("eq_graph — summed curve, handles, dragging with the info box"), body);
    auto* grid = new QGridLayout(body);
    grid->setSpacing(14);
    // Codes come in pairs, the even one for a high-pass and the next odd one for the matching
    // low-pass: 24 and 25 are both Linkwitz-Riley 24.
    grid->addWidget(captioned(eq_with(nullptr, 24, 80, 25, 12000, true, QSize(600, 260)),
                              QStringLiteral("high-pass 80 Hz LR 24, low-pass 12 kHz LR 24, four bands")),
                    0, 0);
    EqGraph* drag = eq_with(nullptr, 8, 40, 9, 16000, true, QSize(600, 260));
    grid->addWidget(captioned(drag, QStringLiteral("band 3 being dragged")), 0, 1);
    // Bus page look: dark blue-grey background, seven bands.
    auto* bus = new EqGraph;
    bus->setFixedSize(600, 260);
    bus->addHpf(23, 8);
    bus->addLpf(16000, 9);
    // The bands are evenly spaced on a logarithmic axis: each frequency is about 2.354 times the
    // one before, so 50 leads to 117.68 and that to 276.96.
    const double bf[] = {50, 117.68, 276.96, 651.84, 1534.13, 3610.64, 8497.81};
    const double bg[] = {3, -2, 5.5, -4, 1.5, 6, -7};
    for (int i = 0; i < 7; ++i) bus->addBand(bf[i], bg[i], 1.4);
    bus->recalculate();
    grid->addWidget(captioned(bus, QStringLiteral("output bus: seven bands")), 1, 0);
    // The -1 leaves the low-pass out, and with no bands the high-pass is the sole filter on this
    // graph.
    EqGraph* hp_drag = eq_with(nullptr, 20, 250, -1, 0, false, QSize(600, 260));
    grid->addWidget(captioned(hp_drag, QStringLiteral("high-pass being dragged")), 1, 1);
    // The drags happen once the sheet has its final layout (see the caller).
    w->setProperty("eq_drag", QVariant::fromValue(static_cast<QObject*>(drag)));
    // Stored under the base type QObject*, because eq_sheet_press() reads that same type back and
    // narrows it with qobject_cast. The property names must match there too.
    w->setProperty("eq_hp_drag", QVariant::fromValue(static_cast<QObject*>(hp_drag)));
    return w;
}

// Starts a drag on each of the two marked graphs and leaves it unfinished: no release is sent, so
// the graphs stay in their dragging state for the picture. Call it after layout, since it aims at
// handle positions. On a widget without the properties the casts give null and nothing happens.
void eq_sheet_press(QWidget* w) {
    if (auto* g = qobject_cast<EqGraph*>(w->property("eq_drag").value<QObject*>())) {
        // Bands count from 0, so this is the third one eq_with() added, at 2500 Hz and +3.5 dB.
        // The centre is read before the press, and the move is measured from that same point.
        const QPoint c = g->handleCentre(g->band(2));
        mouse(g, QEvent::MouseButtonPress, c);
        mouse(g, QEvent::MouseMove, c + QPoint(-30, -20));
        g->recalculate();
    }
    if (auto* g = qobject_cast<EqGraph*>(w->property("eq_hp_drag").value<QObject*>())) {
        const QPoint c = g->handleCentre(g->hpf());
        mouse(g, QEvent::MouseButtonPress, c);
        // Moves sideways alone, unlike the band drag above, which also goes 20 px up.
        mouse(g, QEvent::MouseMove, c + QPoint(25, 0));
        g->recalculate();
    }
}

// Draws each filter kind as a high-pass and low-pass pair on one small graph, with no bands, so
// the slopes are all that shapes the curve.
QWidget* eq_filters_sheet() {
    QWidget* body;
    QWidget* w =
        sheet(QStringLiteral("eq_graph — every cut-filter kind (high-pass 300 Hz, low-pass 3 kHz)"), body);
    auto* grid = new QGridLayout(body);
    grid->setSpacing(10);
    struct Kind {
        const char* name;
        int code;
    };
    // Holds the high-pass codes, all even; the low-pass of the same kind is the code plus one. A
    // new entry needs both codes to exist.
    const Kind kinds[] = {
        {"first order 6 dB", 40},  {"Butterworth 12", 8},  {"Bessel 12", 10},
        {"Linkwitz-Riley 12", 12}, {"Butterworth 18", 14}, {"Bessel 18", 16},
        {"Linkwitz-Riley 18", 18}, {"Butterworth 24", 20}, {"Bessel 24", 22},
        {"Linkwitz-Riley 24", 24}, {"Butterworth 30", 46}, {"Linkwitz-Riley 36", 56},
        {"Butterworth 42", 58},    {"Butterworth 48", 26}, {"Bessel 48", 28},
        {"Linkwitz-Riley 48", 30},
    };
    // Fills the grid four to a row: i = 5 lands in row 1, column 1, and the sixteen kinds make
    // four full rows.
    int i = 0;
    for (const Kind& k : kinds) {
        EqGraph* g = eq_with(nullptr, k.code, 300, k.code + 1, 3000, false, QSize(300, 140));
        g->setCurveColor(palette_main(PALETTE_LIGHT_BLUE));
        grid->addWidget(captioned(g, QStringLiteral("%1 (code %2/%3)")
                                         .arg(QString::fromLatin1(k.name))
                                         .arg(k.code)
                                         .arg(k.code + 1)),
                        i / 4, i % 4);
        ++i;
    }
    return w;
}

// Shows two dynamics curves and two gate curves, in each pair one with the widget's default grid
// and one with grid lines passed in.
QWidget* dynamics_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("dyn_graph and gate_graph"), body);
    auto* row = new QHBoxLayout(body);
    row->setSpacing(16);
    auto* d1 = new DynGraph;
    d1->setFixedSize(320, 240);
    d1->setThreshold(-30);
    d1->setRatio(4);
    row->addWidget(captioned(d1, QStringLiteral("compressor -30 dB, 4:1")));
    GraphGrid ten;
    // Adds ten lines from -80 to 10, with text on the multiples of 20 and on the last one. So -80,
    // -60, -40, -20, 0 and 10 are labelled, while -70 gets an empty string and is a line without a
    // number.
    for (int v = -80; v <= 10; v += 10)
        ten.push_back({double(v), v % 20 == 0 || v == 10 ? QString::number(v) : QString(), 0});
    auto* d2 = new DynGraph(nullptr, ten, ten);
    d2->setFixedSize(320, 240);
    d2->setCurveColor(color565(0xFFE0));
    d2->setThreshold(-12);
    d2->setRatio(1);
    d2->setInteractive(false);
    row->addWidget(captioned(d2, QStringLiteral("limiter look, 1:1, not interactive")));
    auto* g1 = new GateGraph;
    g1->setFixedSize(320, 240);
    row->addWidget(captioned(g1, QStringLiteral("gate: defaults")));
    GraphGrid seven;
    for (int v : {-60, -50, -40, -30, -20, -10, 0}) seven.push_back({double(v), QString::number(v), 0});
    auto* g2 = new GateGraph(nullptr, {}, seven);
    g2->setFixedSize(320, 240);
    g2->setCurveColor(palette_main(PALETTE_GREEN));
    g2->setRise(80);
    g2->setTop(2300);
    g2->setFall(1500);
    g2->setLevel(-25);
    row->addWidget(captioned(g2, QStringLiteral("gate as the charts page shapes it")));
    return w;
}

// Gives a strip the size, colours, meter range and default name that the strips on the sheet have
// in common; the caller then sets what differs. A strip whose meter arrangement is changed later
// with setMeters() has its range set again after that call. The strip has no parent until
// captioned() takes it.
ChannelStrip* layer_strip(int kind, int index) {
    auto* s = new ChannelStrip;
    s->setFixedSize(140, 690);
    s->setBackground(color565(0x3186));
    s->setTextColor(Qt::white);
    s->setBorderVisible(false);
    s->setMeterRange(-1, 0, 120);
    s->setMeter(-1, 0);
    const QString name = QString::fromUtf8(strip_default_name(kind, index));
    s->setName(name);
    s->setNumber(name);
    return s;
}

// Sets up eight strips by hand with fixed values, so the sheet looks the same on each run and
// needs no console state.
QWidget* strips_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("channel_strip — every kind as the layer page shows it"), body);
    auto* row = new QHBoxLayout(body);
    row->setSpacing(1);
    // A template: each strip fills %1 with its knob colour.
    const QString slider = QStringLiteral("res/assets/slider/normal/img_slider_%1.png");

    ChannelStrip* st = layer_strip(STRIP_INPUT, 26);
    st->fader()->setKnobImage(slider.arg(QStringLiteral("grey")));
    st->setNumberColor(palette_main(PALETTE_GREEN));
    st->hidePhantom();
    // The argument is not a count of meters: with 1 the strip is fed meters 0 and 1, and with 2,
    // as in the last strip, meters 0 to 3.
    st->setMeters(1);
    st->setMeterRange(-1, 0, 120);
    st->setMeter(0, 96);
    st->setMeter(1, 88);
    st->setLevel(-5);
    st->setPan(-37);
    st->setIcon(res_channel_icon_path(14), 204, ui_channel_color(2), 256);
    row->addWidget(captioned(st, QStringLiteral("stereo input")));

    ChannelStrip* mono = layer_strip(STRIP_INPUT, 0);
    mono->fader()->setKnobImage(slider.arg(QStringLiteral("grey")));
    mono->setNumberColor(color565(0x8410));
    mono->setLevel(0);
    mono->setMeter(0, 80);
    mono->setPhantom(true);
    mono->setMute(true);
    mono->setIcon(res_channel_icon_path(2), 204, ui_channel_color(0), 256);
    row->addWidget(captioned(mono, QStringLiteral("mono input, muted, +48V")));

    ChannelStrip* solo = layer_strip(STRIP_INPUT, 5);
    solo->fader()->setKnobImage(slider.arg(QStringLiteral("grey")));
    solo->setNumberColor(color565(0x8410));
    solo->setLevel(6);
    solo->setPan(100);
    solo->setSolo(true);
    solo->setMeter(0, 118);
    solo->setIcon(res_channel_icon_path(8), 204, ui_channel_color(3), 256);
    row->addWidget(captioned(solo, QStringLiteral("input, solo, +6 dB")));

    ChannelStrip* fx = layer_strip(STRIP_FX, 0);
    fx->fader()->setKnobImage(slider.arg(QStringLiteral("gold")));
    fx->setNumberColor(color565(0xF567));
    fx->hidePhantom();
    fx->hidePan();
    fx->setInfoText(QStringLiteral("Hall Reverb"));
    fx->setLevel(-10);
    fx->setMeter(0, 60);
    row->addWidget(captioned(fx, QStringLiteral("effect return")));

    ChannelStrip* main_bus = layer_strip(STRIP_BUS, 16);
    main_bus->fader()->setKnobImage(slider.arg(QStringLiteral("red")));
    main_bus->setNumberColor(color565(0xE002));
    main_bus->hidePhantom();
    main_bus->hidePan();
    main_bus->setMeters(1);
    main_bus->setMeterRange(-1, 0, 120);
    main_bus->showSources();
    main_bus->setMeterVisible(0, true);
    // Sources are numbered across two 32-bit words, and the second word starts at 32. Bits 6 and 7
    // of it are therefore sources 38 and 39.
    channel_strip_picker_select(main_bus, 0, 0x3u << 6); // aux buses 1 and 2 linked
    main_bus->setMeter(0, 92);
    main_bus->setMeter(1, 90);
    main_bus->setLevel(0);
    row->addWidget(captioned(main_bus, QStringLiteral("main bus, aux link")));

    ChannelStrip* aux = layer_strip(STRIP_BUS, 2);
    aux->fader()->setKnobImage(slider.arg(QStringLiteral("blue")));
    aux->setNumberColor(color565(0x7458));
    aux->hidePhantom();
    aux->hidePan();
    aux->setLevel(-20);
    aux->setMeter(0, 40);
    row->addWidget(captioned(aux, QStringLiteral("aux bus")));

    ChannelStrip* dca = layer_strip(STRIP_DCA, 0);
    dca->fader()->setKnobImage(slider.arg(QStringLiteral("orange")));
    dca->setNumberColor(color565(0xF42C));
    dca->showSources();
    // 0x3F sets bits 0 to 5, the six inputs. Source 34 falls in the second word at bit 34 - 32 =
    // 2, which gives the value 4.
    channel_strip_picker_select(dca, 0x0000003Fu, 1u << (34 - 32)); // inputs 1..6 and FX1
    dca->setLevel(-2.2f);
    dca->setMeter(0, 70);
    row->addWidget(captioned(dca, QStringLiteral("DCA, members")));

    ChannelStrip* four = layer_strip(STRIP_INPUT, 1);
    // Replaces the 140 px width from layer_strip(), as this strip has four meters to fit.
    four->setFixedSize(160, 690);
    four->fader()->setKnobImage(slider.arg(QStringLiteral("grey")));
    four->setMeters(2);
    four->setMeterRange(-1, 0, 120);
    const int lv[] = {100, 95, 70, 64};
    for (int i = 0; i < 4; ++i) four->setMeter(i, lv[i]);
    four->setLevel(-30);
    row->addWidget(captioned(four, QStringLiteral("four meters")));
    row->addStretch(1);
    return w;
}

// Lays the tiles out on one grid. Row 0 holds buttons and title tiles, row 1 parameter tiles, row
// 2 option tiles and two more buttons, and column 6 a tall tile across all three rows. The cells
// are not filled in code order, so check the row and column numbers before adding one.
QWidget* tiles_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("button, title_tile, param_tile, option_tile"), body);
    auto* grid = new QGridLayout(body);
    grid->setSpacing(14);
    auto* b1 = new Button;
    b1->setFixedSize(120, 44);
    b1->setText(trq("重命名/图标"));
    grid->addWidget(captioned(b1, QStringLiteral("button")), 0, 0);
    auto* b2 = new Button;
    b2->setFixedSize(120, 44);
    b2->setText(trq("输入"));
    b2->setCheckable(true);
    b2->setChecked(true);
    grid->addWidget(captioned(b2, QStringLiteral("checked")), 0, 1);
    auto* b3 = new Button;
    b3->setFixedSize(120, 44);
    b3->setText(QStringLiteral("OK"));
    // Sent without a release, so the button stays down. It works before any layout because the
    // fixed 120 by 44 size already contains the point (10, 10).
    mouse(b3, QEvent::MouseButtonPress, QPoint(10, 10));
    grid->addWidget(captioned(b3, QStringLiteral("pressed")), 0, 2);

    // Covers three cases: i = 0 has a value, i = 1 has a value and is checked, and i = 2 has a
    // title with an empty value.
    for (int i = 0; i < 3; ++i) {
        auto* t = new TitleTile;
        t->setFixedSize(120, 70);
        t->setTitle(i == 2 ? trq("静音") : trq("增益"));
        t->setValue(i == 0 ? QStringLiteral("+12dB") : i == 1 ? QStringLiteral("-3.5dB") : QString());
        if (i == 1) t->setChecked(true);
        grid->addWidget(
            captioned(t, i == 1 ? QStringLiteral("title_tile checked") : QStringLiteral("title_tile")), 0,
            3 + i);
    }

    auto* p1 = new ParamTile;
    p1->setFixedSize(130, 90);
    p1->setTitle(trq("增益"));
    p1->setValue(QStringLiteral("24dB"));
    p1->setLevel(60);
    grid->addWidget(captioned(p1, QStringLiteral("param_tile with level")), 1, 0);
    auto* p2 = new ParamTile;
    p2->setFixedSize(130, 90);
    p2->setTitle(QStringLiteral("AUX 1"));
    p2->setValue(QStringLiteral("-6.0dB"));
    p2->setP(true);
    p2->setChecked(true);
    grid->addWidget(captioned(p2, QStringLiteral("checked, P on")), 1, 1);
    auto* p3 = new ParamTile;
    p3->setFixedSize(130, 90);
    p3->setTitle(trq("相位"));
    p3->setValue(QString());
    p3->setImage(QStringLiteral("res/common/img_phase_reverse.png"));
    grid->addWidget(captioned(p3, QStringLiteral("image")), 1, 2);
    auto* p4 = new ParamTile;
    p4->setFixedSize(130, 90);
    // At 39 characters this is longer than the 23 named in the caption, so the cut can be seen.
    p4->setTitle(QStringLiteral("a very long parameter title that is cut"));
    p4->setValue(QStringLiteral("1 : 4"));
    p4->setBadge(QStringLiteral("L"));
    grid->addWidget(captioned(p4, QStringLiteral("badge, 23-character title")), 1, 3);
    auto* p5 = new ParamTile;
    p5->setFixedSize(130, 90);
    p5->setTitle(QStringLiteral("MAIN L"));
    p5->setValue(QStringLiteral("0.0dB"));
    p5->setP(false);
    grid->addWidget(captioned(p5, QStringLiteral("P off")), 1, 4);

    auto* o1 = new OptionTile;
    o1->setFixedSize(220, 90);
    o1->setTitle(trq("高通"));
    o1->setItem(0, QStringLiteral("BW"));
    o1->setItem(1, QStringLiteral("12dB"));
    o1->setItem(2, QStringLiteral("80Hz"));
    o1->setSelected(2);
    // Spans two columns, because a 220 px tile would otherwise widen a column shared with 130 px
    // tiles.
    grid->addWidget(captioned(o1, QStringLiteral("option_tile, item 2 selected")), 2, 0, 1, 2);
    auto* o2 = new OptionTile;
    o2->setFixedSize(220, 90);
    o2->setTitle(QStringLiteral("3"));
    o2->setItem(0, QStringLiteral("1.00k"));
    o2->setItem(1, QStringLiteral("+3.5dB"));
    o2->setItem(2, QStringLiteral("Q 0.7"));
    o2->setSelected(1);
    o2->setChecked(true);
    grid->addWidget(captioned(o2, QStringLiteral("checked")), 2, 2, 1, 2);

    // As the channel pages style their tool and control buttons.
    auto* b4 = new Button;
    b4->setFixedSize(120, 48);
    b4->setText(trq("复位"));
    b4->setColors(color565(0x39E8), color565(0xFA08));
    b4->setBorder(2, color565(0x52CB));
    b4->setRadius(6);
    grid->addWidget(captioned(b4, QStringLiteral("page style")), 2, 4);
    auto* b5 = new Button;
    b5->setFixedSize(120, 48);
    b5->setText(trq("输入"));
    b5->setEnabled(false);
    grid->addWidget(captioned(b5, QStringLiteral("disabled")), 2, 5);
    auto* p6 = new ParamTile;
    p6->setFixedSize(124, 42);
    p6->setTitle(QStringLiteral("AUX 6"));
    p6->setValue(QStringLiteral("-12.5dB"));
    p6->setP(false);
    p6->setLevel(40);
    grid->addWidget(captioned(p6, QStringLiteral("short, in a send row")), 1, 5);
    // A tall tile, as on the channel pages: the items stack in rows across its width.
    auto* o3 = new OptionTile;
    o3->setFixedSize(136, 210);
    o3->setTitle(trq("高通"));
    o3->setItem(0, QStringLiteral("100Hz"));
    o3->setItem(1, trq("巴特沃斯"));
    o3->setItem(2, QStringLiteral("24dB"));
    o3->setSelected(1);
    // Spans rows 0 to 2, so the tile's 210 px are shared by three rows and do not stretch the
    // first one.
    grid->addWidget(captioned(o3, QStringLiteral("option_tile, tall")), 0, 6, 3, 1);
    return w;
}

QWidget* cards_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("chinfo_card and source_map"), body);
    auto* row = new QHBoxLayout(body);
    row->setSpacing(12);
    auto* c1 = new ChinfoCard;
    c1->setFixedSize(100, 180);
    c1->setColor(color565(0x8430));
    c1->setName(QStringLiteral("CH3"));
    c1->setMode(QStringLiteral("Vocal"));
    c1->setLevel(false, -4.4f);
    for (int i = 0; i < 3; ++i) c1->setMeter(false, 3);
    row->addWidget(captioned(c1, QStringLiteral("input, mono")));
    auto* c2 = new ChinfoCard;
    c2->setFixedSize(100, 180);
    c2->setColor(color565(0x8430));
    c2->setName(QStringLiteral("CH27/28"));
    c2->setMode(QStringLiteral("Keys"));
    c2->setStereo(true);
    c2->showSecondMeter(true);
    c2->setP(true);
    c2->setLevel(false, 0);
    // The flag picks the side: false is the first, true the second. The second side is given
    // values on this stereo card alone.
    c2->setLevel(true, -10);
    c2->setMeter(false, 8);
    c2->setMeter(true, 1);
    row->addWidget(captioned(c2, QStringLiteral("input, stereo, P")));
    auto* c3 = new ChinfoCard;
    c3->setFixedSize(100, 180);
    c3->setColor(color565(0xF567));
    c3->setName(QStringLiteral("EFX1"));
    c3->setMode(QStringLiteral("FX1"));
    // -120 is the value the fader sheet labels as minus infinity, hence the caption.
    c3->setLevel(false, -120);
    row->addWidget(captioned(c3, QStringLiteral("effect, off")));
    auto* m = new SourceMap;
    m->setFixedSize(128, 200);
    m->setFrameStyle(1, color565(0x630C));
    // Uses the same two-word numbering as the strip pickers. 0xF0FF marks sources 0 to 7 and 12 to
    // 15, and the second word, 0xC8, marks 35, 38 and 39.
    m->set(0x0000F0FFu, (0x3u << (38 - 32)) | (1u << (35 - 32)));
    row->addWidget(captioned(m, QStringLiteral("source_map")));
    auto* m2 = new SourceMap;
    m2->setFixedSize(128, 200);
    m2->setFrameStyle(1, color565(0x630C));
    m2->set(0, 0);
    row->addWidget(captioned(m2, QStringLiteral("empty")));
    row->addStretch(1);
    return w;
}

// The effect page's program chooser as it opens on unit 1 with type 19 chosen.
QWidget* choice_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("choice_popup"), body);
    // The popup is a plain child with no layout around it, so the body would have no size of its
    // own without this.
    body->setFixedSize(1024, 600);
    auto* popup = new ChoicePopup(body);
    for (int i = 0; i < ChoicePopup::COUNT; ++i)
        popup->setText(i, QStringLiteral("%1. %2").arg(i + 1).arg(
                              QString::fromUtf8(fx_type_name(fx_button_type(1, i)))));
    // The popup works in button positions, not effect types. The loop above maps button to type to
    // find each name, and here type 19 is mapped back to its button.
    popup->open(fx_type_button(1, 19));
    return w;
}

// Seven band tiles in a row too narrow for them, scrolled to the middle: both arrows show.
QWidget* scroll_row_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("scroll_row"), body);
    auto* col = new QVBoxLayout(body);
    col->setSpacing(12);
    // Makes three identical rows that differ in the tile they are scrolled to: tile 0, 4 or 6.
    for (int scrolled = 0; scrolled < 3; ++scrolled) {
        auto* row = new ScrollRow;
        row->setFixedSize(560, 130);
        for (int i = 0; i < 7; ++i) {
            auto* t = new OptionTile;
            // Seven tiles of at least 136 px need 952 px or more, well over the row's 560, so
            // there is something to scroll.
            t->setMinimumWidth(136);
            t->setTitle(QString::number(i + 1));
            // Doubles the frequency for each tile: 50, 100, 200 and so on up to 3200 for i = 6.
            t->setItem(0, QStringLiteral("%1Hz").arg(50 << i));
            t->setItem(1, QStringLiteral("0.0dB"));
            t->setItem(2, QStringLiteral("Q 1.4"));
            row->addItem(t);
        }
        static const char* const captions[] = {"at the start", "a band in the middle brought into view",
                                               "at the end"};
        col->addWidget(captioned(row, QString::fromLatin1(captions[scrolled])));
        // Queued, because the tiles have no final positions until the sheet is laid out. The call
        // runs when events are next processed, after main has shown the window. The row is also
        // the context object, so the call is dropped if the row is deleted first.
        QMetaObject::invokeMethod(
            row, [row, scrolled] { row->ensureVisible(scrolled == 0   ? 0
                                                      : scrolled == 1 ? 4
                                                                      : 6); },
            Qt::QueuedConnection);
    }
    return w;
}

QWidget* media_sheet() {
    QWidget* body;
    QWidget* w = sheet(QStringLiteral("file_list and spin_disc"), body);
    auto* row = new QHBoxLayout(body);
    row->setSpacing(16);
    auto* folders = new FileList;
    folders->setFixedSize(300, 360);
    folders->setRowHeight(36);
    const QImage folder_icon = res_image_load(QStringLiteral("res/media/img_usb_music_small.png"));
    const char* names[] = {"Live 2024", "Rehearsal", "Playback", "Walk-in music", "Sound check", "Interval"};
    for (int i = 0; i < 6; ++i) {
        folders->add(-1, QString::fromLatin1(names[i]), folder_icon);
        // Writes straight into the row that add() has just made, so it must follow the add. The
        // numbers run 12, 19, 26 up to 47.
        folders->row(i)->suffix = QStringLiteral("(%1)").arg(12 + i * 7);
    }
    folders->select(2);
    row->addWidget(captioned(folders, QStringLiteral("folders")));
    auto* files = new FileList;
    files->setFixedSize(360, 360);
    files->setRowHeight(36);
    const QImage song = res_image_load(QStringLiteral("res/media/img_record_small.png"));
    // The number appears twice, plain and padded to three digits: i = 4 gives "5.Track 005".
    for (int i = 0; i < 400; ++i)
        files->add(-1,
                   QStringLiteral("%1.Track %2 - a long folder of recordings.wav")
                       .arg(i + 1)
                       .arg(i + 1, 3, 10, QLatin1Char('0')),
                   song);
    files->show(137);
    // Rows count from 0, so this is the file numbered 141, three rows below the one scrolled to.
    files->select(140);
    row->addWidget(captioned(files, QStringLiteral("long folder (400 files), scrolled")));
    auto* d1 = new SpinDisc;
    d1->setFixedSize(96, 96);
    // Without the top alignment the disc would be centred against the 360 px lists.
    row->addWidget(captioned(d1, QStringLiteral("stopped")), 0, Qt::AlignTop);
    auto* d2 = new SpinDisc;
    d2->setFixedSize(96, 96);
    // Driven by hand, since no event loop runs while a sheet is being built: the arm's movement is
    // finished at once and the disc is turned by twenty direct ticks.
    d2->play();
    d2->finishAnimation();
    for (int i = 0; i < 20; ++i) d2->tick();
    d2->stop(); // keep the picture still: arm on the record, disc turned
    d2->play();
    d2->finishAnimation();
    row->addWidget(captioned(d2, QStringLiteral("playing")), 0, Qt::AlignTop);
    row->addStretch(1);
    return w;
}

// One entry of the gallery. file serves as the PNG's base name and the tab's title, and main also
// compares it to find the sheet that needs its drags. make builds a new widget on each call, which
// the caller then owns.
struct Sheet {
    const char* file;
    std::function<QWidget*()> make;
};

} // namespace

// Reads the options, sets up the shared resources, then either writes the sheets to files and
// exits or shows them in tabs until the window closes.
int main(int argc, char** argv) {
    QString shot_dir;
    double dpr = 1;
    const char* lang = "en";
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value counts only if another argument follows, and ++i then skips
        // that value. Anything that matches no branch is ignored.
        if (!std::strcmp(argv[i], "--shot") && i + 1 < argc)
            shot_dir = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--dpr") && i + 1 < argc)
            dpr = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--lang") && i + 1 < argc)
            lang = argv[++i];
        else if (!std::strcmp(argv[i], "--help")) {
            // Answers before the QApplication exists, so the help works without a display.
            std::printf("usage: torvika-gallery [--shot DIR] [--dpr 1|2] [--lang en|zh-cn]\n");
            return 0;
        }
    }
    // The pixel density is fixed before the application exists, as a high-DPI screen would set it.
    if (dpr > 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(dpr));
    QApplication app(argc, argv);
    // Registers the compiled-in resources explicitly, which Qt requires when they sit in a static
    // library. The macro must be used outside any namespace, and it comes before the code that may
    // read from them.
    Q_INIT_RESOURCE(torvika);
    ui_fonts_init();
    QApplication::setFont(ui_font_get(14));
    // The texts are loaded first and the language chosen next, both before any sheet exists,
    // because the sheets fetch their texts while being built and do not update them later.
    tr_init(LANGUAGES);
    tr_set_language(lang);
    strips_init();
    res_channel_icons_scan();

    // The order here is the order of the tabs and of the files written.
    const std::vector<Sheet> sheets = {
        {"fader", fader_sheet},           {"level_meter", meter_sheet},     {"eq_graph", eq_sheet},
        {"eq_filters", eq_filters_sheet}, {"dyn_gate", dynamics_sheet},     {"channel_strip", strips_sheet},
        {"tiles", tiles_sheet},           {"cards", cards_sheet},           {"media", media_sheet},
        {"choice_popup", choice_sheet},   {"scroll_row", scroll_row_sheet},
    };

    if (!shot_dir.isEmpty()) {
        // Creates missing parent directories too and accepts one that already exists. A directory
        // that cannot be made shows up as a failed save below.
        QDir().mkpath(shot_dir);
        for (const Sheet& s : sheets) {
            QWidget* w = s.make();
            // The sheet is a window of its own here with no size set, so it takes the size its
            // layout asks for, and the picture follows from that.
            w->adjustSize();
            w->show();
            // Lets the layout settle and runs queued calls, such as the scrolling in
            // scroll_row_sheet(). The drags below need the settled handle positions.
            QApplication::processEvents();
            if (!std::strcmp(s.file, "eq_graph")) eq_sheet_press(w);
            // A second pass, for whatever the drags have queued, before the picture is taken.
            QApplication::processEvents();
            const QPixmap pm = w->grab();
            // Any density above 1 gets the @2x suffix, 1.5 as well as 2. Passing the three parts
            // in one arg() call keeps a directory name that contains something like %2 from being
            // filled in.
            const QString name =
                QStringLiteral("%1/%2%3.png")
                    .arg(shot_dir, QString::fromLatin1(s.file), dpr > 1 ? QStringLiteral("@2x") : QString());
            if (!pm.save(name)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                // Stops at the first file that cannot be written; the sheets already saved stay on
                // disk.
                return 1;
            }
            // A pixmap's size is in device pixels, so at density 2 the numbers are twice the
            // sheet's layout size.
            std::printf("%s (%dx%d)\n", qPrintable(name), pm.width(), pm.height());
            // The sheet has no parent to delete it; this also closes its window before the next
            // one opens.
            delete w;
        }
        return 0;
    }

    // Declared after app, so it and the sheets inside it are destroyed while the application still
    // exists.
    QTabWidget tabs;
    for (const Sheet& s : sheets) {
        auto* area = new QScrollArea;
        QWidget* w = s.make();
        // The area takes ownership of the sheet, and addTab() takes the area. The sheet is not
        // made resizable, so it keeps its own size and scrolls when the window is smaller.
        area->setWidget(w);
        tabs.addTab(area, QString::fromLatin1(s.file));
        // Queued so that the drags run from app.exec(), after the window has been shown, instead
        // of here where the handles have no final positions.
        if (!std::strcmp(s.file, "eq_graph"))
            QMetaObject::invokeMethod(
                &tabs, [w] { eq_sheet_press(w); }, Qt::QueuedConnection);
    }
    tabs.resize(1280, 800);
    tabs.show();
    return app.exec();
}
