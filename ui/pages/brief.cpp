/*
 * Shows the console's strips as small strips in three rows and keeps them in step with the stored
 * parameter words. Creation builds each strip and binds its level and meters; after that, incoming
 * values pass through brief_param to the binder and on to the widgets, while a moved fader writes
 * back through the same binder. Icon, colour and DCA changes ask a BurstCall whose function
 * redraws the strips, and link marks are placed from a single-shot timer. The page owns the state,
 * and g_page lets the accessors outside the namespace find it.
 */
#include "ui/pages/brief.h"

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/panel.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/meter_service.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/resources.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/strip_look.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/home.h"
#include "ui/widgets/fader.h"
#include "ui/widgets/mini_strip.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/scroll_row.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t LINK_PLACE_MS = 50;
constexpr int ROW_COUNT = 3;
constexpr int BADGE_COUNT = 4; // DCA groups 1..4 have a badge

struct Entry {
    uint8_t kind, index;
    bool stereo;
};

// The overview's own rows, apart from the fader layers.
const std::vector<Entry>& row_entries(int row) {
    // Built on the first call and kept for the rest of the run, so the returned references stay
    // valid. The row is not checked and must be 0 to ROW_COUNT - 1.
    static const std::array<std::vector<Entry>, ROW_COUNT> rows = [] {
        std::array<std::vector<Entry>, ROW_COUNT> r;
        for (uint8_t i = 0; i <= 12; ++i) r[0].push_back({STRIP_INPUT, i, false});
        for (uint8_t i = 13; i <= 25; ++i) r[1].push_back({STRIP_INPUT, i, false});
        r[2] = {{STRIP_INPUT, 26, true}, {STRIP_INPUT, 28, true}, {STRIP_INPUT, 32, true}};
        for (uint8_t g = 0; g < 4; ++g) r[2].push_back({STRIP_DCA, g, false});
        for (uint8_t b = 0; b < 6; ++b) r[2].push_back({STRIP_BUS, b, false});
        r[2].push_back({STRIP_FX, 0, false});
        r[2].push_back({STRIP_FX, 1, false});
        r[2].push_back({STRIP_BUS, BUS_MAIN_L, true});
        return r;
    }();
    return rows[size_t(row)];
}

struct Mini {
    Entry e;
    MiniStrip* w;
};

struct OverviewState : PageState {
    std::array<ScrollRow*, ROW_COUNT> rows{};
    // In build order, row by row from left to right; place_links relies on neighbours here being
    // neighbours on screen.
    std::vector<Mini> minis;
    std::array<MiniStrip*, 64> strip_of{};
    std::vector<QLabel*> links;
    ParamBinder binder;
    MeterService meters;
    std::unique_ptr<BurstCall> icons, badges;
    QTimer link_timer;
    bool shown_once = false;
};

// Becomes null by itself when the page is destroyed, so state() then gives nullptr instead of a
// dangling pointer.
QPointer<PageObj> g_page;

OverviewState* state() {
    return g_page ? page_state<OverviewState>(g_page) : nullptr;
}

void refresh_icons(OverviewState* s) {
    for (const Mini& m : s->minis)
        m.w->setIcon(res_channel_icon_path(strip_icon_get(m.e.kind, m.e.index)),
                     ui_channel_color(strip_color_get(m.e.kind, m.e.index)));
}

void refresh_badges(OverviewState* s) {
    for (const Mini& m : s->minis) {
        const int strip = strip_number(m.e.kind, m.e.index);
        for (int k = 0; k < BADGE_COUNT; ++k) m.w->setBadge(k, dca_member(k, strip));
    }
}

// A mark between the two strips of a linked input pair when they stand side by side in a row.
void place_links(OverviewState* s) {
    // Marks from the last placing are hidden first, so after a pair is unlinked the surplus labels
    // stay hidden.
    for (QLabel* l : s->links) l->hide();
    size_t used = 0;
    for (size_t i = 0; i + 1 < s->minis.size(); ++i) {
        const Mini& a = s->minis[i];
        const Mini& b = s->minis[i + 1];
        if (a.e.kind != STRIP_INPUT || a.e.stereo || !pair_is_left_of_link(a.e.kind, a.e.index)) continue;
        // Inputs 12 and 13 follow each other in minis but belong to different rows; the parent
        // check keeps a mark from being set between them.
        if (b.e.kind != a.e.kind || b.e.index != a.e.index + 1 || b.w->parentWidget() != a.w->parentWidget())
            continue;
        if (used == s->links.size()) {
            auto* l = new QLabel(a.w->parentWidget());
            l->setPixmap(res_pixmap(QStringLiteral("res/common/img_link.png")));
            l->adjustSize();
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            s->links.push_back(l);
        }
        QLabel* l = s->links[used++];
        // setParent leaves the widget hidden, so show() must come after it.
        if (l->parentWidget() != a.w->parentWidget()) l->setParent(a.w->parentWidget());
        const QRect ra = a.w->geometry(), rb = b.w->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. With the left strip on pixels 0
        // to 95 and the right one starting at 98, the middle is (95 + 98 + 1) / 2 = 97, and a mark
        // 20 wide starts at 87.
        l->move((ra.right() + rb.left() + 1) / 2 - l->width() / 2, ra.center().y() - l->height() / 2);
        l->show();
        l->raise();
    }
}

// The strip page is opened inside the overview's return context, which a channel page reads while
// opening to know where Back leads.
void open_strip(const Entry& e) {
    return_ctx_open({RETURN_OVERVIEW, 0}, [&] { open_strip_page(e.kind, e.index); });
    panel_refresh();
}

MiniStrip* build_mini(OverviewState* s, ScrollRow* row, const Entry& e) {
    auto* m = new MiniStrip;
    m->setMinimumWidth(96);
    m->setKnobImage(strip_knob_image(e.kind, e.index, e.stereo, true));
    m->setNameColor(strip_number_color(e.kind, e.index, e.stereo));
    m->setName(QString::fromUtf8(strip_default_name(e.kind, e.index)));
    m->setMeterCount(e.kind == STRIP_DCA ? 0 : e.stereo ? 2 : 1);
    const ParamId level = param_id(e.kind, e.index, FIELD_FADER);
    // While the knob is held only the text follows; the knob stays under the finger.
    s->binder.bind(level, [m](uint16_t v) {
        const float db = m->fader()->dragging() ? m->fader()->db() : float(raw_to_display(UNIT_LEVEL, v));
        m->setLevel(db, QString::fromStdString(format_value_bare(UNIT_LEVEL, v)));
    });
    // The word to write is worked out from the stored word as well as the new level, so dc_get is
    // called at each change rather than once at build time.
    QObject::connect(m->fader(), &Fader::valueChanged, m,
                     [s, level](float db) { s->binder.write(level, fader_write_value(dc_get(level), db)); });
    QObject::connect(m, &MiniStrip::tapped, m, [e] { open_strip(e); });
    uint8_t odd = 0;
    // On a stereo strip both meters read the same word, the first with the flag meter_param_of
    // gave and the second with the flag set. Without a meter word nothing is subscribed.
    const ParamId word = meter_param_of(e.kind, e.index, &odd);
    if (word != PARAM_NONE) {
        s->meters.add(word, odd != 0, [m](int v) { m->setMeter(0, v); });
        if (e.stereo) s->meters.add(word, true, [m](int v) { m->setMeter(1, v); });
    }
    row->addItem(m);
    // Link marks are placed from strip geometry, so a resize has to start the timer again.
    ui_start_on_resize(m, &s->link_timer);
    const int n = strip_number(e.kind, e.index);
    // Only the lookup by number is limited to 0..63; a strip outside it is still drawn and
    // refreshed through minis.
    if (n >= 0 && n < 64) s->strip_of[size_t(n)] = m;
    s->minis.push_back({e, m});
    return m;
}

void brief_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<OverviewState>();
    OverviewState* s = owned.get();
    // Only the owning pointer moves, so s still points at the same state, which the callbacks
    // below capture. They must not run once the page has let go of it.
    page->set_state(std::move(owned));
    g_page = page;
    s->icons = std::make_unique<BurstCall>([s] { refresh_icons(s); });
    s->badges = std::make_unique<BurstCall>([s] { refresh_badges(s); });
    s->link_timer.setSingleShot(true);
    s->link_timer.setInterval(int(LINK_PLACE_MS));
    QObject::connect(&s->link_timer, &QTimer::timeout, page, [s] { place_links(s); });

    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::black);
    page->setPalette(pal);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(2);
    for (int r = 0; r < ROW_COUNT; ++r) {
        auto* row = new ScrollRow(page);
        row->setSpacing(2);
        col->addWidget(row, 1);
        s->rows[size_t(r)] = row;
        for (const Entry& e : row_entries(r)) build_mini(s, row, e);
    }
    ParamBinder& b = s->binder;
    b.bind(PARAM_INPUT_LINKS, [s](uint16_t) {
        // A running timer is not restarted, so a burst of link changes is placed 50 ms after its
        // first one instead of being put off by each further change.
        if (!s->link_timer.isActive()) s->link_timer.start();
    });
    b.bind_range(PARAM_STRIP_ICON_BASE, PARAM_STRIP_ICON_BASE + 63,
                 [s](ParamId, uint16_t) { s->icons->ask(); });
    b.bind_range(PARAM_STRIP_COLOR_BASE, PARAM_STRIP_COLOR_BASE + 63,
                 [s](ParamId, uint16_t) { s->icons->ask(); });
    for (int g = 0; g < BADGE_COUNT; ++g)
        for (int f = FIELD_DCA_MEMBERS; f < FIELD_DCA_MEMBERS + 4; ++f)
            b.bind(param_id(STRIP_DCA, g, f), [s](uint16_t) { s->badges->ask(); });
    // In place before the page is first drawn; the refresh on show then finds nothing to change.
    refresh_icons(s);
    refresh_badges(s);
}

void brief_show(PageObj* page) {
    OverviewState* s = page_state<OverviewState>(page);
    if (!s) return;
    for (const Mini& m : s->minis) m.w->setName(QString::fromUtf8(strip_display_name(m.e.kind, m.e.index)));
    s->binder.refresh();
    s->meters.start();
    s->link_timer.start();
    if (!s->shown_once) {
        s->shown_once = true;
        panel_refresh();
        panel_faders_refresh();
    }
}

void brief_hide(PageObj* page) {
    if (OverviewState* s = page_state<OverviewState>(page)) s->meters.stop();
}

void brief_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (OverviewState* s = page_state<OverviewState>(page)) s->binder.on_param(id, value);
}

// Names change at the mixer or on the rename panel while the page is shown.
void brief_name(PageObj* page, uint8_t strip, const char*) {
    OverviewState* s = page_state<OverviewState>(page);
    uint8_t kind = 0, index = 0;
    // The range test stands before strip_of[strip], since a uint8_t can reach 255 and the table
    // has 64 slots.
    if (!s || strip >= 64 || !s->strip_of[strip] || !strip_lookup(strip, &kind, &index)) return;
    s->strip_of[strip]->setName(QString::fromUtf8(strip_display_name(kind, index)));
}

const PageInfo brief_page_info = {
    .id = PAGE_BRIEF,
    .name = "brief",
    .create = brief_create,
    .on_hide = brief_hide,
    .on_show = brief_show,
    .on_param = brief_param,
    .on_name = brief_name,
};
PAGE_REGISTER(brief_page_info);

const OpenName overview_open_name = {"overview", -1, -1, [](int) {
                                         open_overview(-1);
                                         panel_refresh();
                                     }};
OPEN_NAME_REGISTER(overview_open_name);

} // namespace

MiniStrip* overview_strip(int strip) {
    OverviewState* s = state();
    return s && strip >= 0 && strip < 64 ? s->strip_of[size_t(strip)] : nullptr;
}

ScrollRow* overview_row(int row) {
    OverviewState* s = state();
    return s && row >= 0 && row < ROW_COUNT ? s->rows[size_t(row)] : nullptr;
}

int overview_link_marks_shown() {
    OverviewState* s = state();
    if (!s) return 0;
    int n = 0;
    // isVisibleTo asks whether the mark itself is hidden, so marks are counted even while the page
    // is not on screen; isVisible would then give 0.
    for (QLabel* l : s->links) n += l->isVisibleTo(l->parentWidget());
    return n;
}
