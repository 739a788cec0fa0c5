/*
 * Builds the settings page: a menu on the left and, on the right, a title above a nested page host
 * that shows the chosen page. Every choice, by touch or by code, ends in select_row, which keeps
 * the checked row, the title and the hosted page in step. Labels are created empty and filled by
 * setting_page_retranslate, which runs each time the page is shown. Other pages jump to a row with
 * setting_page_open.
 */
#include "ui/pages/setting.h"

#include "app/model/lang.h"
#include "app/protocol/panel.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/home.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <array>

namespace {

struct MenuItem {
    uint16_t page;
    const char* icon;
    const char* label; // source text
};
// The position is the row number, and callers use it as a plain number: setting_page_open(0) is
// the scenes page, setting_page_open(5) the system page. Reordering the entries means changing
// those calls.
constexpr MenuItem MENU[SETTING_ROWS] = {
    {PAGE_SET_SCENE, "res/setting/png_icon_mode.png", "模式"},
    {PAGE_SET_COPY, "res/setting/png_icon_copy.png", "复制"},
    {PAGE_SET_MUTE_GROUP, "res/setting/png_icon_mute.png", "静音编组"},
    {PAGE_NETWORK, "res/setting/png_icon_network.png", "网络"},
    {PAGE_SET_LANG, "res/setting/png_icon_lang.png", "语言"},
    {PAGE_SET_SYS, "res/setting/png_icon_setting.png", "系统"},
};

// A menu row: icon, label and a right arrow; 0x763E at opacity 76 while checked.
class MenuRow : public QWidget {
public:
    explicit MenuRow(QWidget* parent) : QWidget(parent) { setFixedHeight(64); }

protected:
    void paintEvent(QPaintEvent*) override {
        // An unchecked row paints nothing, so the page's own fill shows through.
        if (!ui_is_checked(this)) return;
        QPainter p(this);
        p.fillRect(rect(), ui_color(0x763E, 76));
    }
};

// Clickable header: press and release inside.
class Header : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> on_click;

protected:
    void mousePressEvent(QMouseEvent*) override { pressed_ = true; }
    // Qt sends the release to the widget that got the press, even when the finger has moved off
    // it. The rectangle test makes sliding away cancel the click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (pressed_ && rect().contains(e->position().toPoint()) && on_click) on_click();
        pressed_ = false;
    }

private:
    // Set by a press and cleared by any release, so a release without its own press does nothing.
    bool pressed_ = false;
};

struct SettingState : PageState {
    std::array<MenuRow*, SETTING_ROWS> rows{};
    std::array<QLabel*, SETTING_ROWS> labels{};
    QLabel* header_label = nullptr;
    QLabel* title = nullptr;
    Header* header = nullptr;
    RadioGroup* group = nullptr;
    PageHost* host = nullptr;
    // The radio group is released with the state; the widgets belong to the page.
    ~SettingState() override { radio_group_delete(group); }
};

QPointer<PageObj> g_page;

SettingState* state() {
    return g_page ? page_state<SettingState>(g_page) : nullptr;
}

QLabel* white_label(QWidget* parent, const QString& text, int size) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet("color: white; background: transparent;");
    l->setFont(ui_font_get(size));
    ui_flex_add(l);
    return l;
}

// The line sits in a holder of width w + left and is moved right by hand. For w = 188 and left =
// 12 the holder is 200 wide and the line runs from 12 to 200.
QWidget* separator(QWidget* parent, int w, int h, int left) {
    auto* holder = ui_obj_create(parent);
    ui_set_size(holder, w < 0 ? UI_PCT(100) : w + left, h);
    auto* line = ui_obj_create(holder);
    ui_box_style(line, w < 0 ? 1 : w, h, 0, 102, 0x9CF3, 0, 0);
    line->move(left, 0);
    return holder;
}

// Expects a row in 0..SETTING_ROWS - 1 and does not check it; the callers do, or pass a fixed or
// looped index.
void select_row(SettingState* s, int row) {
    radio_group_select(s->group, s->rows[size_t(row)]);
    s->title->setText(QString::fromUtf8(tr(MENU[row].label)));
    page_host_show(s->host, MENU[row].page);
}

void build_menu(SettingState* s, QWidget* left) {
    s->header = new Header(left);
    ui_flex_add(s->header);
    ui_set_size(s->header, UI_PCT(100), 56);
    ui_flex(s->header, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    s->header->setContentsMargins(12, 0, 0, 0);
    auto* arrow = new QLabel(s->header);
    arrow->setStyleSheet("background: transparent;");
    arrow->setPixmap(res_pixmap_tinted(res_path("res/common/img_arrow_left.png"), Qt::white));
    ui_flex_add(arrow);
    s->header_label = white_label(s->header, QString(), 20);
    // Captures nothing: it works on the page root, so it does not depend on this page's state.
    s->header->on_click = [] {
        // Back to the fader layers, as the console's back key does.
        page_open(page_root(), PAGE_LAYER);
        page_notify_open(page_find(page_root(), PAGE_LAYER), 0, -2, false);
        panel_refresh();
    };

    auto* menu = ui_obj_create(left);
    ui_set_size(menu, UI_PCT(100), -1);
    ui_set_grow(menu, 1);
    ui_flex(menu, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);
    for (int r = 0; r < SETTING_ROWS; ++r) {
        // Only between rows, so neither the first nor the last row has a line at the menu's edge.
        if (r > 0) separator(menu, 188, 1, 12);
        auto* row = new MenuRow(menu);
        ui_flex_add(row);
        ui_set_size(row, UI_PCT(100), 64);
        ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
        row->setContentsMargins(12, 0, 8, 0);
        auto* icon = new QLabel(row);
        icon->setStyleSheet("background: transparent;");
        icon->setPixmap(res_pixmap_tinted(res_path(MENU[r].icon), Qt::white)
                            .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        ui_flex_add(icon);
        s->labels[size_t(r)] = white_label(row, QString(), 18);
        // The label takes the spare width, which pushes the arrow to the right edge.
        ui_set_grow(s->labels[size_t(r)], 1);
        auto* chevron = new QLabel(row);
        chevron->setStyleSheet("background: transparent;");
        chevron->setPixmap(res_pixmap_tinted(res_path("res/common/img_arrow_right.png"), Qt::white));
        ui_flex_add(chevron);
        s->rows[size_t(r)] = row;
    }
    QWidget* members[SETTING_ROWS];
    for (int r = 0; r < SETTING_ROWS; ++r) members[r] = s->rows[size_t(r)];
    s->group = radio_group_create(members, SETTING_ROWS);
    // The group reports a widget, so its row number is found by comparing pointers. The state is
    // looked up anew, and the loop does not run when the page is gone.
    radio_group_set_cb(s->group, [](RadioGroup*, QWidget* w) {
        SettingState* st = state();
        for (int r = 0; st && r < SETTING_ROWS; ++r)
            if (st->rows[size_t(r)] == w) select_row(st, r);
    });
}

// Builds the frame and names the hosted pages, but selects none; setting_show does that.
void setting_create(PageObj* page, uint16_t) {
    auto st = std::make_unique<SettingState>();
    SettingState* s = st.get();
    page->set_state(std::move(st));
    g_page = page;
    // A palette fill, not a style sheet: a sheet would paint its background under every child too.
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ui_color(0x3186));
    page->setPalette(pal);
    page->setAutoFillBackground(true);
    page->setContentsMargins(0, 4, 4, 4);
    ui_flex(page, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);

    auto* left = ui_obj_create(page);
    ui_set_size(left, 208, UI_PCT(100));
    ui_flex(left, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);
    build_menu(s, left);
    separator(page, 1, UI_PCT(100), 0)->setFixedWidth(1);

    auto* right = ui_obj_create(page);
    ui_set_size(right, -1, UI_PCT(100));
    ui_set_grow(right, 1);
    ui_flex(right, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);
    right->setContentsMargins(4, 0, 0, 0);
    auto* bar = ui_obj_create(right);
    ui_set_size(bar, UI_PCT(100), 36);
    ui_flex(bar, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Start, 0);
    // A filler text, replaced by select_row as soon as a row is selected.
    s->title = white_label(bar, "Title", 20);
    auto* body = ui_obj_create(right);
    ui_set_size(body, UI_PCT(100), -1);
    ui_set_grow(body, 1);
    s->host = page_host_create(body);
    ui_fill_parent(s->host);
    // Every page of the menu is added to the host here, so that select_row can later show it by
    // its id.
    for (const MenuItem& m : MENU) page_host_add(s->host, m.page);
}

void setting_show(PageObj*) {
    SettingState* s = state();
    if (!s) return;
    // Needed before the first display, since the labels are still empty after creation.
    setting_page_retranslate();
    // Each visit starts at the scenes page, whichever row was open before.
    select_row(s, 0);
}

// Together with setting_host_at this tells the page framework of the one nested host; any other
// index gives nullptr.
int setting_host_count(PageObj*) {
    return 1;
}
PageHost* setting_host_at(PageObj* page, int i) {
    SettingState* s = page_state<SettingState>(page);
    return s && i == 0 ? s->host : nullptr;
}

const PageInfo setting_page_info = {
    .id = PAGE_SETTING,
    .name = "setting",
    .create = setting_create,
    .on_show = setting_show,
    .host_count = setting_host_count,
    .host_at = setting_host_at,
};
PAGE_REGISTER(setting_page_info);

const OpenName settings_open_name = {"settings", -1, -1, [](int) { setting_page_open(0); }};
OPEN_NAME_REGISTER(settings_open_name);

} // namespace

void setting_page_open(int row) {
    // Without a page root there is nowhere to open the page, as with a call before the interface
    // is built.
    if (row < 0 || row >= SETTING_ROWS || !page_root()) return;
    page_open(page_root(), PAGE_SETTING); // on_show selects row 0
    // The row is selected after opening, since the show handler would otherwise put it back to 0.
    // The state is also fetched only now, because the page may not have existed before.
    if (SettingState* s = state()) select_row(s, row);
}

// Also usable while the page is open, to follow a change of language without changing the
// selection.
void setting_page_retranslate() {
    SettingState* s = state();
    if (!s) return;
    s->header_label->setText(QString::fromUtf8(tr("设置")));
    for (int r = 0; r < SETTING_ROWS; ++r)
        s->labels[size_t(r)]->setText(QString::fromUtf8(tr(MENU[r].label)));
    // The title repeats the checked row's label, so that row is looked up. At the first show none
    // may be checked yet, and select_row sets the title right after.
    for (int r = 0; r < SETTING_ROWS; ++r)
        if (ui_is_checked(s->rows[size_t(r)])) s->title->setText(QString::fromUtf8(tr(MENU[r].label)));
}

QWidget* setting_page_row(int row) {
    SettingState* s = state();
    return s && row >= 0 && row < SETTING_ROWS ? s->rows[size_t(row)] : nullptr;
}

// The header as a whole is the back button; its arrow and label are only its contents.
QWidget* setting_page_back() {
    SettingState* s = state();
    return s ? s->header : nullptr;
}

// An empty string stands for a page that does not exist yet.
QString setting_page_title() {
    SettingState* s = state();
    return s ? s->title->text() : QString();
}
