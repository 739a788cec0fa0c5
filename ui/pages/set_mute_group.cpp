/*
 * Edits the mute groups: which strips belong to the chosen group, and whether each group is muted.
 * One group is current at a time; the strip buttons and the select and clear buttons act on it,
 * while a mute button acts on its own group. Touches go out through the mute_group_ functions, and
 * parameter changes come back through refresh, which sets the buttons from the values held outside
 * the page. Incoming strip names take a separate way, through a delay timer to relabel.
 */
#include "ui/pages/set_mute_group.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/mute_group_edit.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"

#include <QGridLayout>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t BUTTON_BG = 0x52CB;
constexpr uint16_t MUTE_RED = 0xE002;
// Each incoming name restarts this wait, so 20 names arriving 50 ms apart cause one relabelling,
// half a second after the last.
constexpr int NAME_DELAY_MS = 500;
// The strip buttons keep one height: the grids of the page then fit the settings area at any
// width the window has.
constexpr int STRIP_BUTTON_H = 48;

struct StripButton {
    uint8_t kind, index;
    Button* button;
};

// current is the group counted from 0, while its button shows the number plus 1. The callbacks
// hold a pointer to this state, which the page owns. The radio group has to be deleted by hand.
struct MuteState : PageState {
    int current = 0;
    std::array<Button*, MUTE_GROUP_PAGE_GROUPS> groups{};
    std::array<Button*, MUTE_GROUP_PAGE_GROUPS> mutes{};
    RadioGroup* group_radio = nullptr;
    std::vector<StripButton> strips;
    Button* select_all = nullptr;
    Button* clear_all = nullptr;
    std::unique_ptr<BurstCall> refresh;
    QTimer names;
    int refreshes = 0;
    ~MuteState() override {
        if (group_radio) radio_group_delete(group_radio);
    }
};

QPointer<PageObj> g_page;

MuteState* state() {
    return g_page ? page_state<MuteState>(g_page) : nullptr;
}

// Brings the buttons in line with the stored groups. current must already be the group to show: it
// picks the checked number and the membership that is read, and the strip buttons' toggled handler
// writes to that same group.
void refresh(MuteState* s) {
    ++s->refreshes;
    radio_group_select(s->group_radio, s->groups[size_t(s->current)]);
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; ++g) s->mutes[size_t(g)]->setChecked(mute_group_muted(g));
    for (const StripButton& b : s->strips)
        b.button->setChecked(mute_group_strip_member(s->current, b.kind, b.index));
}

void relabel(MuteState* s) {
    for (const StripButton& b : s->strips) {
        b.button->setText(QString::fromUtf8(strip_display_name(b.kind, b.index)));
        // label() is tested because it can be null; wrapping lets a long name run onto another
        // line.
        if (b.button->label()) b.button->label()->setWordWrap(true);
    }
}

Button* page_button(QWidget* parent, const char* text) {
    auto* b = new Button(parent);
    // Both states get the same colour, so a caller whose button has to show a checked state sets
    // its own colours afterwards. A null text leaves the caption to be filled in later.
    b->setColors(color565(BUTTON_BG), color565(BUTTON_BG));
    b->setFont(ui_font_get(18));
    if (text) b->setText(QString::fromUtf8(text));
    ui_flex_add(b);
    return b;
}

// A row of three equal buttons filling its share of the top block.
QWidget* button_row(QWidget* parent, std::array<Button*, MUTE_GROUP_PAGE_GROUPS>& out, uint16_t checked_bg) {
    auto* row = ui_obj_create(parent);
    ui_set_size(row, UI_PCT(100), -1);
    // Both rows grow alike and share the block's height of 96: after the gap of 4, each gets 46.
    ui_set_grow(row, 1);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 4);
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; ++g) {
        Button* b = page_button(row, nullptr);
        b->setCheckable(true);
        b->setColors(color565(BUTTON_BG), color565(checked_bg));
        ui_set_size(b, -1, UI_PCT(100));
        ui_set_grow(b, 1);
        out[size_t(g)] = b;
    }
    return row;
}

void build_grid(MuteState* s, QWidget* column, int grid_no, int columns) {
    auto* grid = ui_obj_create(column);
    ui_set_size(grid, UI_PCT(100), UI_SIZE_CONTENT);
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(4);
    for (int c = 0; c < columns; ++c) g->setColumnStretch(c, 1);
    int cell = 0;
    for (const MuteGroupStrip& st : mute_group_grid(grid_no)) {
        auto* b = new Button(grid);
        b->setCheckable(true);
        b->setColors(color565(BUTTON_BG), palette_main(PALETTE_BLUE));
        b->setFont(ui_font_get(16));
        b->setFixedHeight(STRIP_BUTTON_H);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Fills row by row: with 8 columns, cell 9 goes to row 1, column 1.
        g->addWidget(b, cell / columns, cell % columns);
        ++cell;
        // Copied for the handler, which outlives the loop's st. The group is not copied:
        // s->current is read when the button toggles, so one connection serves whichever group is
        // chosen.
        const uint8_t kind = st.kind, index = st.index;
        QObject::connect(b, &Button::toggled, b,
                         [s, kind, index](bool on) { mute_group_strip_set(s->current, kind, index, on); });
        s->strips.push_back({kind, index, b});
    }
}

void set_all(MuteState* s, bool on) {
    mute_group_set_all(s->current, on);
    for (const StripButton& b : s->strips) b.button->setChecked(on);
}

void mute_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<MuteState>();
    MuteState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    s->refresh = std::make_unique<BurstCall>([s] { refresh(s); });
    s->names.setSingleShot(true);
    s->names.setInterval(NAME_DELAY_MS);
    QObject::connect(&s->names, &QTimer::timeout, page, [s] { relabel(s); });

    ui_flex(page, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
    page->setContentsMargins(16, 8, 16, 8);

    auto* top = ui_obj_create(page);
    ui_set_size(top, UI_PCT(50), 96);
    ui_flex(top, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);
    button_row(top, s->groups, 0x34DF);
    button_row(top, s->mutes, MUTE_RED);
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; ++g) {
        s->groups[size_t(g)]->setCheckable(false); // the radio group checks them
        s->groups[size_t(g)]->setText(QString::number(g + 1));
        Button* m = s->mutes[size_t(g)];
        // g is fixed here, so a mute button works on its own group whichever one is current.
        QObject::connect(m, &Button::toggled, m, [g](bool on) { mute_group_mute_set(g, on); });
    }
    std::array<QWidget*, MUTE_GROUP_PAGE_GROUPS> members{};
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; ++g) members[size_t(g)] = s->groups[size_t(g)];
    s->group_radio = radio_group_create(members.data(), MUTE_GROUP_PAGE_GROUPS);
    // The new group has to be in current before refresh reads it. The refresh runs directly here,
    // without going through ask().
    radio_group_set_cb(s->group_radio, [s](RadioGroup*, QWidget* w) {
        for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; ++g)
            if (s->groups[size_t(g)] == w) s->current = g;
        refresh(s);
    });

    // A quarter of the visible inputs, rounded up, but at least 7: 24 inputs give 7, 32 give 8 and
    // 40 give 10. All grids share the number, so their columns line up.
    const int columns = std::max(7, (visible_input_count() + 3) / 4);
    for (int grid = 0; grid < MUTE_GRID_COUNT; ++grid) build_grid(s, page, grid, columns);

    auto* actions = ui_obj_create(page);
    ui_flex(actions, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 64);
    s->select_all = page_button(actions, nullptr);
    s->clear_all = page_button(actions, nullptr);
    for (Button* b : {s->select_all, s->clear_all}) b->setFixedSize(200, 48);
    QObject::connect(s->select_all, &Button::clicked, page, [s] { set_all(s, true); });
    QObject::connect(s->clear_all, &Button::clicked, page, [s] { set_all(s, false); });
}

void mute_show(PageObj* page) {
    MuteState* s = page_state<MuteState>(page);
    if (!s) return;
    for (Button* m : s->mutes) m->setText(QString::fromUtf8(tr("静音")));
    s->select_all->setText(QString::fromUtf8(tr("全选")));
    s->clear_all->setText(QString::fromUtf8(tr("取消全选")));
    // Names are renewed at once when the page is shown, without the delay used for incoming ones.
    relabel(s);
    s->refresh->ask();
}

void mute_param(PageObj* page, uint16_t id, uint16_t, bool) {
    MuteState* s = page_state<MuteState>(page);
    // Parameters that belong to other owners are ignored, so they do not cause a refresh.
    if (s && param_attr_owner(id) == OWNER_MUTE_GROUP) s->refresh->ask();
}

void mute_name(PageObj* page, uint8_t, const char*) {
    // Which strip was renamed does not matter: relabel reads the name of every button's strip
    // again when the timer fires.
    if (MuteState* s = page_state<MuteState>(page)) s->names.start();
}

const PageInfo mute_page_info = {
    .id = PAGE_SET_MUTE_GROUP,
    .name = "set_mute_group",
    .create = mute_create,
    .on_show = mute_show,
    .on_param = mute_param,
    .on_name = mute_name,
};
PAGE_REGISTER(mute_page_info);

const OpenName mute_open_name = {"mutegroups", -1, -1,
                                 [](int) { setting_page_open(PAGE_SET_MUTE_GROUP - PAGE_SET_SCENE); }};
OPEN_NAME_REGISTER(mute_open_name);

} // namespace

Button* mute_page_group_button(int group) {
    MuteState* s = state();
    return s && group >= 0 && group < MUTE_GROUP_PAGE_GROUPS ? s->groups[size_t(group)] : nullptr;
}
Button* mute_page_mute_button(int group) {
    MuteState* s = state();
    return s && group >= 0 && group < MUTE_GROUP_PAGE_GROUPS ? s->mutes[size_t(group)] : nullptr;
}
Button* mute_page_strip_button(int kind, int index) {
    MuteState* s = state();
    if (!s) return nullptr;
    // Both values must match, because the index alone does not tell the kinds apart.
    for (const StripButton& b : s->strips)
        if (b.kind == kind && b.index == index) return b.button;
    return nullptr;
}
Button* mute_page_select_all() {
    MuteState* s = state();
    return s ? s->select_all : nullptr;
}
Button* mute_page_clear_all() {
    MuteState* s = state();
    return s ? s->clear_all : nullptr;
}
int mute_page_current_group() {
    MuteState* s = state();
    return s ? s->current : -1;
}
int mute_page_refreshes() {
    MuteState* s = state();
    return s ? s->refreshes : 0;
}
