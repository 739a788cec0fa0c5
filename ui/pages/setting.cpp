#include "ui/pages/setting.h"

#include "app/model/lang.h"
#include "app/protocol/panel.h"
#include "ui/framework/colors.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/home.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <array>

namespace {

constexpr int MENU_ROWS = 6;
constexpr int MENU_W = 208;

struct MenuRowDef {
    uint16_t page;
    const char* icon;
    const char* label;
};
constexpr MenuRowDef MENU[MENU_ROWS] = {
    {PAGE_SET_SCENE, "res/setting/png_icon_mode.png", "模式"},
    {PAGE_SET_COPY, "res/setting/png_icon_copy.png", "复制"},
    {PAGE_SET_MUTE_GROUP, "res/setting/png_icon_mute.png", "静音编组"},
    {PAGE_NETWORK, "res/setting/png_icon_network.png", "网络"},
    {PAGE_SET_LANG, "res/setting/png_icon_lang.png", "语言"},
    {PAGE_SET_SYS, "res/setting/png_icon_setting.png", "系统"},
};

// A menu row: tinted blue while it is the selected one. The radio group sets "checked".
class MenuRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!ui_is_checked(this)) return;
        QPainter p(this);
        p.fillRect(rect(), color565(0x763E, 76));
    }
};

// Clicks on a plain widget (the header row).
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QWidget*>(o)->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
            fn_();
        return false;
    }

private:
    std::function<void()> fn_;
};

struct SettingState : PageState {
    QLabel* header = nullptr;
    QLabel* title = nullptr;
    std::array<MenuRow*, MENU_ROWS> rows{};
    std::array<QLabel*, MENU_ROWS> labels{};
    RadioGroup* menu = nullptr;
    PageHost* host = nullptr;
    int selected = 0;
    ~SettingState() override {
        if (menu) radio_group_delete(menu);
    }
};

QPointer<PageObj> g_page;

SettingState* state() {
    return g_page ? page_state<SettingState>(g_page) : nullptr;
}

QLabel* white_label(QWidget* parent, int px) {
    auto* l = new QLabel(parent);
    l->setStyleSheet("color: #ffffff; background: transparent;");
    l->setFont(ui_font_get(px));
    ui_flex_add(l);
    return l;
}

void select_row(SettingState* s, int row) {
    if (row < 0 || row >= MENU_ROWS) return;
    s->selected = row;
    radio_group_select(s->menu, s->rows[size_t(row)]);
    for (MenuRow* r : s->rows) r->update();
    s->title->setText(QString::fromUtf8(tr(MENU[row].label)));
    page_host_show(s->host, MENU[row].page);
}

void retranslate(SettingState* s) {
    s->header->setText(QString::fromUtf8(tr("设置")));
    for (int i = 0; i < MENU_ROWS; ++i) s->labels[size_t(i)]->setText(QString::fromUtf8(tr(MENU[i].label)));
    s->title->setText(QString::fromUtf8(tr(MENU[s->selected].label)));
}

// Back to the mixing surface, on the layer the panel has.
void go_back() {
    PageObj* root = page_root();
    if (!root) return;
    page_open(root, PAGE_LAYER);
    page_notify_open(page_find(root, PAGE_LAYER), 0, -2, false);
    panel_refresh();
}

void build_menu(SettingState* s, QWidget* left) {
    auto* header = ui_obj_create(left);
    ui_set_size(header, UI_PCT(100), 56);
    header->setContentsMargins(12, 0, 0, 0);
    ui_flex(header, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
    auto* arrow = new QLabel(header);
    arrow->setPixmap(res_pixmap_tinted(QStringLiteral("res/common/img_arrow_left.png"), Qt::white));
    ui_flex_add(arrow);
    s->header = white_label(header, 20);
    new ClickFilter(header, go_back);

    for (int i = 0; i < MENU_ROWS; ++i) {
        auto* row = new MenuRow(left);
        ui_flex_add(row);
        ui_set_size(row, UI_PCT(100), 64);
        row->setContentsMargins(12, 0, 8, 0);
        ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
        auto* icon = new QLabel(row);
        icon->setPixmap(res_pixmap_tinted(QString::fromUtf8(MENU[i].icon), Qt::white));
        ui_flex_add(icon);
        s->labels[size_t(i)] = white_label(row, 18);
        auto* more = new QLabel(row);
        more->setPixmap(res_pixmap_tinted(QStringLiteral("res/common/img_arrow_right.png"), Qt::white));
        ui_set_grow(more, 1);
        more->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui_flex_add(more);
        s->rows[size_t(i)] = row;
        if (i + 1 < MENU_ROWS) {
            auto* line = ui_obj_create(left);
            ui_box_style(line, 188, 1, 0, 102, 0x9CF3, 0, 0);
            line->setContentsMargins(12, 0, 0, 0);
        }
    }
    std::array<QWidget*, MENU_ROWS> members{};
    for (int i = 0; i < MENU_ROWS; ++i) members[size_t(i)] = s->rows[size_t(i)];
    s->menu = radio_group_create(members.data(), MENU_ROWS);
    radio_group_set_cb(s->menu, [s](RadioGroup*, QWidget* w) {
        for (int i = 0; i < MENU_ROWS; ++i)
            if (s->rows[size_t(i)] == w) select_row(s, i);
    });
}

void setting_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<SettingState>();
    SettingState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    ui_fill_background(page, 0x3186);
    ui_set_pad(page, 4);
    page->setContentsMargins(0, 4, 4, 4);
    ui_flex(page, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);

    auto* left = ui_obj_create(page);
    ui_set_size(left, MENU_W, UI_PCT(100));
    ui_flex(left, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);
    build_menu(s, left);

    auto* split = ui_obj_create(page);
    ui_box_style(split, 1, UI_PCT(100), 0, 102, 0x9CF3, 0, 0);

    auto* right = ui_obj_create(page);
    ui_set_size(right, -1, UI_PCT(100));
    ui_set_grow(right, 1);
    right->setContentsMargins(4, 0, 0, 0);
    ui_flex(right, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);
    auto* bar = ui_obj_create(right);
    ui_set_size(bar, UI_PCT(100), 36);
    ui_flex(bar, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    s->title = white_label(bar, 20);
    s->title->setText(QStringLiteral("Title"));
    auto* body = ui_obj_create(right);
    ui_set_size(body, UI_PCT(100), -1);
    ui_set_grow(body, 1);
    s->host = page_host_create(body);
    // The host follows the body's size (the body is in the flex column, the host is not).
    struct Fill : QObject {
        QWidget* host;
        explicit Fill(QWidget* h) : QObject(h), host(h) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Resize) host->setGeometry(static_cast<QWidget*>(o)->rect());
            return false;
        }
    };
    body->installEventFilter(new Fill(s->host));
    for (const MenuRowDef& row : MENU) page_host_add(s->host, row.page);
    retranslate(s);
}

// Every show starts on the first page of the menu, as the console always has.
void setting_show(PageObj* page) {
    SettingState* s = page_state<SettingState>(page);
    if (!s) return;
    s->selected = 0;
    retranslate(s);
    select_row(s, 0);
}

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

} // namespace

void setting_page_open(uint16_t id) {
    PageObj* root = page_root();
    if (!root) return;
    page_open(root, PAGE_SETTING);
    page_notify_open(page_find(root, PAGE_SETTING), 0, 0, false);
    SettingState* s = state();
    if (!s) return;
    for (int i = 0; i < MENU_ROWS; ++i)
        if (MENU[i].page == id) select_row(s, i);
}

uint16_t setting_page_current() {
    SettingState* s = state();
    PageObj* cur = s ? page_host_current(s->host) : nullptr;
    return cur ? cur->id() : 0;
}

QWidget* setting_page_menu_row(uint16_t id) {
    SettingState* s = state();
    if (!s) return nullptr;
    for (int i = 0; i < MENU_ROWS; ++i)
        if (MENU[i].page == id) return s->rows[size_t(i)];
    return nullptr;
}

void setting_page_retranslate() {
    if (SettingState* s = state()) retranslate(s);
}
