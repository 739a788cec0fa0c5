/*
 * Copies the settings of one input or output channel onto the checked channels of the same kind
 * and reports the outcome beside the button. start_copy gathers a section's checked targets, hands
 * them to channel_copy and starts a timer; check_done polls until the work is over, then
 * show_result writes the status. One copy runs at a time for both sections, tracked by the running
 * pointer, and a second timer wipes the status texts. Pages shown again get fresh texts but keep
 * the chosen source.
 */
#include "ui/pages/set_copy.h"

#include "app/model/lang.h"
#include "app/model/strips.h"
#include "app/protocol/channel_copy.h"
#include "app/protocol/datacenter.h"
#include "ui/framework/colors.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"
#include "ui/widgets/choice_popup.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr ParamId PARAM_CURRENT_SCENE = 4979;
// The end of a copy is found by asking once a second, so its result can appear about that long
// after it.
constexpr int CHECK_MS = 1000;
constexpr int CLEAR_MS = 1000;
// A result that says more than "finished" stays long enough to be read.
constexpr int NOTE_CLEAR_MS = 5000;

// The fixed facts of a section: how many channels each side offers, and after how many columns the
// source list and the target grid wrap.
struct SectionDef {
    int kind;
    const char* title;
    int sources, targets, source_columns, target_columns;
};
constexpr SectionDef SECTIONS[2] = {
    {STRIP_INPUT, "输入通道", COPY_INPUT_SOURCES, COPY_INPUT_TARGETS, 7, 8},
    {STRIP_BUS, "输出通道", COPY_BUS_CHANNELS, COPY_BUS_CHANNELS, 3, COPY_BUS_CHANNELS},
};

// Widgets and choices of one section. The place of a button in targets is its channel index, which
// start_copy relies on; def points into the SECTIONS table.
struct Section {
    const SectionDef* def = nullptr;
    QLabel* title = nullptr;
    QLabel* source_caption = nullptr;
    QLabel* target_caption = nullptr;
    Button* source = nullptr;
    ChoicePopup* list = nullptr;
    Button* copy = nullptr;
    QLabel* status = nullptr;
    std::vector<Button*> targets;
    int selected = 0;
    CopyStart started; // what the running (or last) copy did
};

// running points at an element of sections, or is null when no result is awaited. The widgets'
// callbacks also hold references to the sections, so these sit in a fixed array inside an object
// that is not moved.
struct CopyState : PageState {
    std::array<Section, 2> sections;
    Section* running = nullptr;
    QTimer check, clear;
};

QPointer<PageObj> g_page;

CopyState* state() {
    return g_page ? page_state<CopyState>(g_page) : nullptr;
}

// Gives nullptr before the page exists and for a kind that has no section.
Section* section_of(int kind) {
    CopyState* s = state();
    if (!s) return nullptr;
    for (Section& sec : s->sections)
        if (sec.def->kind == kind) return &sec;
    return nullptr;
}

// Takes the default name, so this page does not show the display names used on the rename panel.
QString name_of(int kind, int index) {
    return QString::fromUtf8(strip_default_name(kind, index));
}

QString names_of(int kind, const std::vector<int>& channels) {
    QStringList out;
    for (int c : channels) out << name_of(kind, c);
    return out.join(QStringLiteral(", "));
}

void set_status(Section& sec, const QString& text, uint16_t color) {
    ui_label_color(sec.status, color);
    sec.status->setText(text);
}

// The result as the operator needs it: finished, or which writes the mixer never confirmed, and
// which channels a copy changed (or left alone) because of a stereo link.
void show_result(CopyState* s, Section& sec) {
    const int kind = sec.def->kind;
    const int given_up = channel_copy_given_up();
    QStringList lines;
    uint16_t color = COLOR565_GREEN;
    if (given_up > 0) {
        lines << QString::fromUtf8(tr("复制未完成: 调音台未确认 %1 个参数")).arg(given_up);
        color = COLOR565_RED;
    } else {
        lines << QString::fromUtf8(tr("复制完成！"));
    }
    if (!sec.started.also_changed.empty())
        lines
            << QString::fromUtf8(tr("%1 经立体声链接一并改变")).arg(names_of(kind, sec.started.also_changed));
    if (sec.started.partner_skipped >= 0)
        lines << QString::fromUtf8(tr("%1 与源通道链接, 未复制"))
                     .arg(name_of(kind, sec.started.partner_skipped));
    set_status(sec, lines.join('\n'), color);
    // A plain success is wiped after 1 second. A red line, or an added line about a stereo link,
    // keeps the text for 5.
    s->clear.start(lines.size() > 1 || given_up > 0 ? NOTE_CLEAR_MS : CLEAR_MS);
}

void check_done(CopyState* s) {
    // While the copy is still being sent a tick changes nothing, and the next one asks again.
    if (channel_copy_busy() || !s->running) return;
    s->check.stop();
    Section* sec = s->running;
    // Cleared before the result is shown, so the same copy is not reported twice.
    s->running = nullptr;
    show_result(s, *sec);
}

void start_copy(CopyState* s, Section& sec) {
    if (channel_copy_busy()) return; // the first copy is still being sent
    std::vector<int> targets;
    for (int t = 0; t < int(sec.targets.size()); ++t)
        if (sec.targets[size_t(t)]->isChecked()) targets.push_back(t);
    const CopyStart r = channel_copy(sec.def->kind, sec.selected, targets);
    // With nothing written there is no copy to wait for, so the function leaves before it touches
    // running, started or the timers. If no partner was skipped either, the status keeps its text.
    if (r.written.empty()) {
        // The only target was the source's linked partner: copying onto it would write the source
        // back through the link, so nothing was sent. Say so instead of pretending to copy.
        if (r.partner_skipped >= 0)
            set_status(sec,
                       QString::fromUtf8(tr("%1 与源通道链接, 未复制"))
                           .arg(name_of(sec.def->kind, r.partner_skipped)),
                       COLOR565_YELLOW);
        return;
    }
    // A clear still pending from the previous copy would wipe the new text while this one runs.
    s->clear.stop();
    // The sections share one running copy, so an old result in the other section goes too.
    for (Section& other : s->sections) other.status->clear();
    // Kept until the copy has ended, because show_result writes the stereo link notes only then.
    sec.started = r;
    s->running = &sec;
    set_status(sec, QString::fromUtf8(tr("正在复制...")), 0xFFFF);
    if (!s->check.isActive()) s->check.start();
}

// Keeps the index and the button's caption in step; retranslate calls it with the same index to
// renew the caption.
void select_source(Section& sec, int index) {
    sec.selected = index;
    sec.source->setText(name_of(sec.def->kind, index));
}

QLabel* white_label(QWidget* parent, int px) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet("color: #ffffff; background: transparent;");
    l->setFont(ui_font_get(px));
    ui_flex_add(l);
    return l;
}

Button* flex_button(QWidget* parent, int w, int h) {
    auto* b = new Button(parent);
    b->setFixedSize(w, h);
    b->setFont(ui_font_get(18));
    ui_flex_add(b);
    return b;
}

void build_section(CopyState* s, Section& sec, const SectionDef& def, QWidget* column, PageObj* page) {
    sec.def = &def;
    sec.title = white_label(column, 22);

    auto* source_row = ui_obj_create(column);
    ui_flex(source_row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 16);
    sec.source_caption = white_label(source_row, 18);
    sec.source_caption->setFixedWidth(120);
    sec.source = flex_button(source_row, 200, 48);
    sec.source->setColors(color565(0x4208), palette_main(PALETTE_BLUE));
    sec.copy = flex_button(source_row, 120, 48);
    sec.status = white_label(source_row, 18);
    sec.status->setMinimumWidth(360);

    auto* target_row = ui_obj_create(column);
    ui_flex(target_row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 16);
    sec.target_caption = white_label(target_row, 18);
    sec.target_caption->setFixedWidth(120);
    auto* grid = ui_obj_create(target_row);
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(8);
    for (int t = 0; t < def.targets; ++t) {
        auto* b = new Button(grid);
        b->setCheckable(true);
        b->setFixedSize(100, 44);
        b->setColors(color565(0x52CB), palette_main(PALETTE_BLUE));
        // Fills row by row: with 8 columns, target 9 lands in row 1, column 1. The outputs have as
        // many columns as channels and so take a single row.
        g->addWidget(b, t / def.target_columns, t % def.target_columns);
        sec.targets.push_back(b);
    }

    // The source list covers the page while it is open.
    sec.list = new ChoicePopup(page, def.sources, def.source_columns);
    // Keeps the popup out of the page's flex layout, since it lies over the column instead of
    // taking space beside it.
    sec.list->setProperty("ui_ignore_layout", true);
    for (int i = 0; i < def.sources; ++i) sec.list->setText(i, name_of(def.kind, i));
    QObject::connect(sec.source, &Button::clicked, sec.list, [&sec] { sec.list->open(sec.selected); });
    QObject::connect(sec.list, &ChoicePopup::chosen, sec.source, [&sec](int i) { select_source(sec, i); });
    QObject::connect(sec.copy, &Button::clicked, sec.copy, [s, &sec] { start_copy(s, sec); });
    select_source(sec, 0);
}

// Renews the captions, list entries and channel names, but not the status labels, which keep the
// words of the last result.
void retranslate(CopyState* s) {
    for (Section& sec : s->sections) {
        sec.title->setText(QString::fromUtf8(tr(sec.def->title)));
        sec.source_caption->setText(QString::fromUtf8(tr("源通道")));
        sec.target_caption->setText(QString::fromUtf8(tr("目标通道")));
        sec.copy->setText(QString::fromUtf8(tr("复制")));
        sec.list->retranslate();
        for (int i = 0; i < sec.def->sources; ++i) sec.list->setText(i, name_of(sec.def->kind, i));
        for (int t = 0; t < int(sec.targets.size()); ++t)
            sec.targets[size_t(t)]->setText(name_of(sec.def->kind, t));
        select_source(sec, sec.selected);
    }
}

void copy_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<CopyState>();
    // The raw pointer stays valid after the move below: ownership goes to the page, but the object
    // keeps its address.
    CopyState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    ui_flex(page, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    auto* column = ui_obj_create(page);
    column->setContentsMargins(16, 16, 16, 16);
    ui_flex(column, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 24);
    for (size_t i = 0; i < s->sections.size(); ++i) {
        if (i > 0) {
            auto* gap = ui_obj_create(column);
            ui_set_size(gap, 10, 40); // the sections stand 64 apart
        }
        build_section(s, s->sections[i], SECTIONS[i], column, page);
    }
    // Only the interval is set here; start_copy starts this timer and check_done stops it. The
    // clear timer fires once per start.
    s->check.setInterval(CHECK_MS);
    QObject::connect(&s->check, &QTimer::timeout, page, [s] { check_done(s); });
    s->clear.setSingleShot(true);
    QObject::connect(&s->clear, &QTimer::timeout, page, [s] {
        for (Section& sec : s->sections) sec.status->clear();
    });
    // Has to follow the building of both sections, since it writes into their labels and buttons.
    retranslate(s);
}

void copy_show(PageObj* page) {
    CopyState* s = page_state<CopyState>(page);
    if (!s) return;
    dc_request(PARAM_CURRENT_SCENE);
    retranslate(s);
}

const PageInfo copy_page_info = {
    .id = PAGE_SET_COPY,
    .name = "set_copy",
    .create = copy_create,
    .on_show = copy_show,
};
PAGE_REGISTER(copy_page_info);

// setting_page_open is given a position counted from the scene page, hence the difference of the
// two ids.
const OpenName copy_open_name = {"copy", -1, -1,
                                 [](int) { setting_page_open(PAGE_SET_COPY - PAGE_SET_SCENE); }};
OPEN_NAME_REGISTER(copy_open_name);

} // namespace

Button* copy_page_source(int kind) {
    Section* s = section_of(kind);
    return s ? s->source : nullptr;
}
ChoicePopup* copy_page_source_list(int kind) {
    Section* s = section_of(kind);
    return s ? s->list : nullptr;
}
Button* copy_page_copy_button(int kind) {
    Section* s = section_of(kind);
    return s ? s->copy : nullptr;
}
Button* copy_page_target(int kind, int index) {
    Section* s = section_of(kind);
    return s && index >= 0 && index < int(s->targets.size()) ? s->targets[size_t(index)] : nullptr;
}
QLabel* copy_page_status(int kind) {
    Section* s = section_of(kind);
    return s ? s->status : nullptr;
}
