/*
 * Edits the membership of one DCA group through rows of buttons built from the fader layers. The
 * model holds the membership: refresh_members sets each button from dca_member, and apply_lock
 * then disables the kinds that may not join. dca_open chooses the group and asks for that refresh,
 * and dca_param asks for it again when a DCA parameter changes. A tap changes the model first and
 * shows the state it returns. The functions at the end find the page through a guarded global
 * pointer.
 */
#include "ui/pages/dca.h"

#include "app/base/log.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dca_edit.h"
#include "app/protocol/groups.h"
#include "app/protocol/panel.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/home.h"
#include "ui/widgets/button.h"
#include "ui/widgets/image_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int PER_ROW = 6;
constexpr uint16_t BUTTON_BG = 0x630C, BUTTON_LOCKED_BG = 0x3186;

struct Member {
    int kind, index;
    Button* button;
};

struct DcaState : PageState {
    PageObj* page = nullptr;
    int index = 0;
    // Where the back button leads; taken anew whenever the page is opened or shown.
    ReturnCtx ret;
    std::vector<Member> members;
    ImageButton* back = nullptr;
    QLabel* title = nullptr;
    Button* clear = nullptr;
    std::unique_ptr<BurstCall> refresh;
    int refreshes = 0;
};

// Turns null by itself when the page is destroyed, so the accessors fall back to their defaults
// instead of reading a dead page.
QPointer<PageObj> g_page;

DcaState* state() {
    return g_page ? page_state<DcaState>(g_page) : nullptr;
}

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

// The kind lock: a group holds strips of one kind, so with a member only its kind's buttons work.
// The kinds come from the checked buttons: a member without a button (the main bus, another DCA,
// an effect the layers do not show) would lock every button while none shows checked.
void apply_lock(DcaState* s) {
    // One bit per kind: a checked button of kind 2 adds 1 << 2 = 4. The byte has room for kinds 0
    // to 7.
    uint8_t kinds = 0;
    for (const Member& m : s->members)
        if (m.button->isChecked()) kinds = uint8_t(kinds | 1u << m.kind);
    // A second pass, because the mask must be complete before the first button is judged by it.
    for (const Member& m : s->members) {
        const bool open = dca_kind_open(kinds, m.kind);
        m.button->setEnabled(open);
        m.button->setColors(color565(open ? BUTTON_BG : BUTTON_LOCKED_BG), palette_main(PALETTE_LIGHT_BLUE));
    }
}

void refresh_members(DcaState* s) {
    ++s->refreshes;
    for (const Member& m : s->members)
        m.button->setChecked(dca_member(s->index, strip_number(m.kind, m.index)));
    // Must come after the loop: the lock reads the checked states just set, and would otherwise
    // judge by the previous group's members.
    apply_lock(s);
}

// The buttons of one section: inputs, aux buses (the main buses have none) or effects, in the
// order of the fader layers, in rows of six filled up with empty cells.
void build_section(DcaState* s, QWidget* panel, QVBoxLayout* col, int kind) {
    // Collected before a widget is made, because the number of cells, fillers included, depends on
    // the total.
    std::vector<std::pair<int, int>> entries;
    for (int layer = 0; layer < layer_count(); ++layer) {
        const LayerDef* def = layer_def(layer);
        for (int i = 0; def && i < def->count; ++i) {
            const LayerEntry& e = def->entries[i];
            if (e.kind != kind) continue;
            if (kind == STRIP_BUS && (e.index == BUS_MAIN_L || e.index == BUS_MAIN_R)) continue;
            entries.emplace_back(e.kind, e.index);
        }
    }
    QHBoxLayout* row = nullptr;
    // Rounds up to full rows: 7 entries give (7 + 5) / 6 * 6 = 12 cells, five of them fillers,
    // while no entries give 0 cells and no row at all.
    const size_t cells = (entries.size() + PER_ROW - 1) / PER_ROW * PER_ROW;
    for (size_t i = 0; i < cells; ++i) {
        if (i % PER_ROW == 0) {
            auto* r = new QWidget(panel);
            r->setFixedHeight(56);
            row = new QHBoxLayout(r);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            col->addWidget(r);
        }
        // The layout was made on the row's own widget, so its parentWidget() is that widget and
        // not the whole panel.
        auto* b = new Button(row->parentWidget());
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(b, 1);
        if (i >= entries.size()) {
            // A filler keeps the row's cells the width of a full row's.
            QSizePolicy p = b->sizePolicy();
            // A layout otherwise hands a hidden widget's space to its neighbours, and a lone
            // button in the last row would stretch across all six cells.
            p.setRetainSizeWhenHidden(true);
            b->setSizePolicy(p);
            b->hide();
            continue;
        }
        const int k = entries[i].first, index = entries[i].second;
        b->setText(QString::fromUtf8(strip_default_name(k, index)));
        b->setCheckable(false); // the member words decide, through the refresh
        b->setColors(color565(BUTTON_BG), palette_main(PALETTE_LIGHT_BLUE));
        s->members.push_back({k, index, b});
        // The button takes the state that the toggle returns instead of flipping its own. Only one
        // member changed, so the lock is recomputed without rereading the others.
        QObject::connect(b, &Button::clicked, s->page, [s, k, index, b] {
            b->setChecked(dca_member_toggle(s->index, k, index));
            apply_lock(s);
        });
    }
}

void dca_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<DcaState>();
    DcaState* s = owned.get();
    page->set_state(std::move(owned));
    // The accessors without a page argument refer to the page created last.
    g_page = page;
    s->page = page;
    s->refresh = std::make_unique<BurstCall>([s] { refresh_members(s); });
    ui_fill_background(page, 0x3186);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(32, 32, 32, 32);
    root->setSpacing(8);
    s->title = new QLabel(QStringLiteral("DCA"), page);
    s->title->setTextFormat(Qt::PlainText);
    s->title->setAlignment(Qt::AlignCenter);
    s->title->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    root->addWidget(s->title);
    auto* panel = new QWidget(page);
    ui_fill_background(panel, 0x4208);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(4);
    const int kinds[3] = {STRIP_INPUT, STRIP_BUS, STRIP_FX};
    for (int i = 0; i < 3; ++i) {
        // Extra space goes before the second and third sections only, setting the kinds apart from
        // the rows within them.
        if (i) col->addSpacing(4);
        build_section(s, panel, col, kinds[i]);
    }
    root->addWidget(panel);
    root->addSpacing(32);
    s->clear = new Button(page);
    s->clear->setText(qtr("全部取消"));
    s->clear->setColors(color565(BUTTON_BG), palette_main(PALETTE_LIGHT_BLUE));
    s->clear->setFixedSize(200, 60);
    root->addWidget(s->clear, 0, Qt::AlignHCenter);
    root->addStretch(1);
    s->back = new ImageButton("res/common/img_back.png", 0x051F, page);
    // The button is in no layout, so it keeps this corner while the rest of the page is arranged,
    // and raise() puts it above the widgets made before it.
    s->back->move(0, 0);
    s->back->raise();
    // The context is read at the click, not captured now, so the latest open or show decides where
    // it leads.
    QObject::connect(s->back, &ImageButton::clicked, page, [s] { return_ctx_go_back(s->ret); });
    // Every member word of the group is zeroed: members without a button (the main buses, the
    // effects the layers do not show) leave too.
    QObject::connect(s->clear, &Button::clicked, page, [s] {
        dca_clear(s->index);
        // Called directly instead of through the burst call, so the buttons are already unchecked
        // and unlocked when the panel is refreshed.
        refresh_members(s);
        panel_refresh();
    });
}

void dca_show(PageObj* page) {
    if (DcaState* s = page_state<DcaState>(page)) s->ret = return_ctx_current();
}

// Switches the page to another group. With a wrong kind or index it logs and returns before
// touching the state, so the old group, title and return context remain.
void dca_open(PageObj* page, int kind, int index) {
    DcaState* s = page_state<DcaState>(page);
    if (!s) return;
    if (kind != STRIP_DCA || !strip_index_valid(kind, index)) {
        log_printf("dca page: no group %d\n", index);
        return;
    }
    s->ret = return_ctx_current();
    s->index = index;
    page->set_channel(index);
    s->title->setText(QString::fromUtf8(strip_default_name(STRIP_DCA, index)));
    // Translated again at each open, so the caption follows the language in use by then.
    s->clear->setText(qtr("全部取消"));
    // Uses the same burst call as the parameter reports, so reports arriving around the opening
    // can share its redraw.
    s->refresh->ask();
    panel_refresh();
}

// Member words arrive in bursts (a scene recall, another console): one redraw per burst.
void dca_param(PageObj* page, uint16_t id, uint16_t, bool) {
    DcaState* s = page_state<DcaState>(page);
    // Any DCA parameter counts, even one of another group; the refresh rereads the words of the
    // shown group, so a needless one changes nothing on screen.
    if (s && param_attr_owner(id) == STRIP_DCA) s->refresh->ask();
}

const PageInfo dca_page_info = {
    .id = PAGE_DCA,
    .name = "dca",
    .create = dca_create,
    .on_show = dca_show,
    .on_open = dca_open,
    .on_param = dca_param,
};
PAGE_REGISTER(dca_page_info);

// Accepts the group indices 0 to DCA_COUNT - 1, the same zero-based index that dca_open receives.
const OpenName dca_open_name = {"dca", 0, DCA_COUNT - 1, [](int index) {
                                    open_strip_page(STRIP_DCA, index);
                                    panel_refresh();
                                }};
OPEN_NAME_REGISTER(dca_open_name);

} // namespace

int dca_page_group() {
    DcaState* s = state();
    // The 0 is also the index of the first group, so callers cannot tell a missing page from it.
    return s ? s->index : 0;
}

QWidget* dca_page_button(int kind, int index) {
    DcaState* s = state();
    if (!s) return nullptr;
    // Returns the first match; a strip standing in several layers has further buttons that are not
    // reachable here.
    for (const Member& m : s->members)
        if (m.kind == kind && m.index == index) return m.button;
    return nullptr;
}

QWidget* dca_page_clear_button() {
    DcaState* s = state();
    return s ? s->clear : nullptr;
}

QWidget* dca_page_back_button() {
    DcaState* s = state();
    return s ? s->back : nullptr;
}

QWidget* dca_page_title() {
    DcaState* s = state();
    return s ? s->title : nullptr;
}

// Counts runs of refresh_members, including the direct one after clearing; a single tap does not
// add to it.
int dca_page_refreshes() {
    DcaState* s = state();
    return s ? s->refreshes : 0;
}
