// The home page: navigation bar (home, one button per fader layer with its mini level bars,
// media, system, link indicator) above the host of the eight working pages.
#include "ui/pages/home.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/undo_journal.h"
#include "ui/framework/colors.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/framework/undo_ui.h"
#include "ui/pages/link_health.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// Unit row of fader level words.
constexpr int UNIT_FADER_LEVEL = 15;
// Marks a strip without a bar in bar_of_strip. Bar indexes are stored there as uint8_t, so a real
// index has to stay below 255.
constexpr uint8_t NO_BAR = 0xFF;
// How often the indicator looks at the count of values the mixer has not confirmed yet.
constexpr int LINK_REFRESH_MS = 250;

// A 4-pixel level bar, 0..100, filled from the bottom.
class MiniBar : public QWidget {
public:
    MiniBar(QWidget* parent, int user) : QWidget(parent), user_(user) {
        setFixedWidth(4);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // Lets taps pass through to the navigation button that the bar sits on.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Values outside 0..100 are clamped first, and an unchanged value returns early, so a stream
    // of equal levels causes no repaints.
    void set_value(int v) {
        v = std::clamp(v, 0, 100);
        if (v == value_) return;
        value_ = v;
        update();
    }
    int value() const { return value_; }
    int user() const { return user_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette_main(PALETTE_BLUE).darker(250));
        p.drawRoundedRect(rect(), 2, 2);
        // Multiplying before dividing keeps the integer result useful: 50 pixels at 30 % give 15.
        // The result is rounded down, so 40 pixels at 2 % give 0 and only the dark track is drawn.
        int h = height() * value_ / 100;
        if (h > 0) {
            p.setBrush(palette_main(PALETTE_BLUE));
            p.drawRoundedRect(QRect(0, height() - h, width(), h), 2, 2);
        }
    }

private:
    int value_ = 0;
    int user_; // kind << 8 | index
};

// A checkable bar button: transparent, radius 4, 1-px border, pink at half opacity when checked.
class NavButton : public QAbstractButton {
public:
    explicit NavButton(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
    }
    // The hint comes from the layout of the caption and what is below it; 112 x 60 serves only a
    // button without a layout. The minimum width is applied as well, since a layer button with few
    // bars would otherwise ask for less than its 120 pixels.
    QSize sizeHint() const override {
        QSize s = layout() ? layout()->sizeHint() : QSize(112, 60);
        return {std::max(s.width(), minimumWidth()), s.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the 1-pixel antialiased border falls on whole pixels
        // instead of blurring over two.
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(color565(0xA514), 1));
        p.setBrush(Qt::NoBrush);
        if (isChecked()) {
            QColor c = palette_main(PALETTE_PINK);
            c.setAlpha(127);
            p.setBrush(c);
        }
        // Comes after the checked case, so while the button is held down the pressed colour
        // replaces the pink.
        if (isDown()) p.setBrush(QColor(255, 255, 255, 40));
        p.drawRoundedRect(r, 4, 4);
    }
};

// The link indicator: the offline image in red; online, the online image in amber while values
// the mixer has not confirmed remain (their number in the tooltip), green once every one is.
class LinkIcon : public QAbstractButton {
public:
    explicit LinkIcon(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        // Loads the first image and sets the size. The look already starts as Offline, so without
        // first_ this call would count as unchanged and leave the icon without a pixmap.
        set_state(false, 0, 0);
    }
    // never_answered: of the unconfirmed, the ids the mixer keeps leaving unanswered; their number
    // is drawn on the icon, since a touch screen shows no tooltip.
    void set_state(bool online, int unconfirmed, int never_answered) {
        // Being offline outranks the counts: the look is then Offline, and both the tooltip and
        // the badge are emptied.
        online_ = online;
        HomeLinkLook look = !online           ? HomeLinkLook::Offline
                            : unconfirmed > 0 ? HomeLinkLook::Unconfirmed
                                              : HomeLinkLook::Confirmed;
        char tip[128] = "";
        if (look == HomeLinkLook::Unconfirmed) {
            int n = std::snprintf(tip, sizeof tip, ::tr("%d个值尚未确认"), unconfirmed);
            // snprintf returns the length the full text needs, so the second line is added only if
            // the first fitted with room for a line break. With n = 30 the break goes to position
            // 30 and the second text starts at 31 with 128 - 30 - 1 = 97 bytes left.
            if (never_answered > 0 && n > 0 && size_t(n) < sizeof tip - 1) {
                tip[n] = '\n';
                std::snprintf(tip + n + 1, sizeof tip - size_t(n) - 1, ::tr("其中%d个从未应答"),
                              never_answered);
            }
        }
        setToolTip(QString::fromUtf8(tip));
        int badge = look == HomeLinkLook::Unconfirmed ? never_answered : 0;
        // Handled apart from the look, because the count can change while the icon stays amber.
        if (badge != badge_) {
            badge_ = badge;
            update();
        }
        // The timer calls this every 250 ms, so the image is loaded and tinted again only when the
        // look changes.
        if (look == look_ && !first_) return;
        first_ = false;
        // Must be set before the image is tinted, because color() reads look_.
        look_ = look;
        pix_ = res_pixmap_tinted(
            res_path(online ? "res/common/img_online.png" : "res/common/img_offline.png"), color(), 255);
        // Without an image the icon still gets 40 x 40 pixels, enough for the dot that paintEvent
        // draws instead.
        setFixedSize(pix_.isNull() ? QSize(40, 40) : pix_.size());
        update();
    }
    bool online() const { return online_; }
    int badge() const { return badge_; }
    HomeLinkLook look() const { return look_; }
    QColor color() const {
        switch (look_) {
        case HomeLinkLook::Unconfirmed:
            return palette_main(PALETTE_AMBER);
        case HomeLinkLook::Confirmed:
            return color565(0x57EF);
        default:
            return color565(0xF800);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!pix_.isNull()) {
            p.drawPixmap(0, 0, pix_);
        } else { // without the image: a dot in the state's colour
            p.setPen(Qt::NoPen);
            p.setBrush(color());
            p.drawEllipse(rect().adjusted(8, 8, -8, -8));
        }
        if (badge_ > 0) paint_badge(p);
    }
    // The never-answered count in a small dark disc at the bottom right corner.
    void paint_badge(QPainter& p) {
        // Counts above 99 are shortened so that the badge stays small on the icon.
        QString text = badge_ > 99 ? QStringLiteral("99+") : QString::number(badge_);
        QFont f = ui_font_14();
        QFontMetrics fm(f);
        int h = fm.height();
        // Never narrower than high, so a single digit gets a round disc: with a height of 16 and a
        // digit 8 wide, max(16, 14) gives 16. Longer texts stretch it into a pill.
        int w = std::max(h, fm.horizontalAdvance(text) + 6);
        QRect r(width() - w, height() - h, w, h);
        p.setPen(QPen(palette_main(PALETTE_AMBER), 1.5));
        p.setBrush(color565(0x2104));
        p.drawRoundedRect(r, h / 2.0, h / 2.0);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, text);
    }

private:
    bool online_ = false;
    HomeLinkLook look_ = HomeLinkLook::Offline;
    bool first_ = true;
    int badge_ = 0;
    QPixmap pix_;
};

// Undo or redo on the bar: the white icon, grey while there is nothing to take back or forward.
class StepButton : public QAbstractButton {
public:
    // Both tints are prepared here, so painting only picks one by the enabled state. The button
    // starts disabled until home_undo_refresh finds something to undo or redo.
    StepButton(QWidget* parent, const char* image) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        on_ = res_pixmap_tinted(res_path(image), Qt::white, 255);
        off_ = res_pixmap_tinted(res_path(image), QColor(0x6B, 0x6D, 0x6B), 255);
        setFixedSize(56, 56);
        setEnabled(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 40));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        }
        const QPixmap& pix = isEnabled() ? on_ : off_;
        p.drawPixmap((width() - pix.width()) / 2, (height() - pix.height()) / 2, pix);
    }

private:
    QPixmap on_, off_;
};

// The bars of the layers stand one after another in bars; bars_per_layer counts them per layer,
// and bar_of_strip leads from a strip number to a position in bars. The widgets are owned by their
// Qt parents, but the radio group is not, so the destructor releases it.
struct HomeState : PageState {
    std::vector<NavButton*> layer_buttons;
    std::vector<MiniBar*> bars;
    std::array<uint8_t, STRIP_COUNT> bar_of_strip{};
    std::vector<int> bars_per_layer;
    NavButton* home_button = nullptr;
    NavButton* media_button = nullptr;
    NavButton* system_button = nullptr;
    LinkIcon* link_icon = nullptr;
    StepButton* undo_button = nullptr;
    StepButton* redo_button = nullptr;
    RadioGroup* nav_group = nullptr;
    PageHost* host = nullptr;
    ~HomeState() override { radio_group_delete(nav_group); }
};

QPointer<PageObj> g_home;
// Filled in from outside through home_actions(). Each action is optional and is tested before it
// is called here.
HomeActions g_actions;
uint16_t g_first_page = PAGE_LAYER;

// Gives nullptr before the page is created and after it is deleted; the functions below rely on
// this to do nothing or return a neutral value.
HomeState* home_state() {
    return g_home ? page_state<HomeState>(g_home) : nullptr;
}

// White caption on the bar. A palette rather than a style sheet: the bar is on the first frame,
// and a style sheet costs each label its own style object.
QLabel* caption_label(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button's text role.
    l->setForegroundRole(QPalette::WindowText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    l->setFont(ui_font_16());
    // A tap on the caption has to reach the button under it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

QLabel* white_label(QWidget* parent, const char* text) {
    auto* l = caption_label(parent, QString::fromUtf8(tr(text)));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A button of fixed width with a caption above a white-tinted image. The image ignores the mouse
// like the caption, so the whole area acts as one button.
NavButton* fixed_button(QWidget* bar, const char* text, const char* image) {
    auto* b = new NavButton(bar);
    b->setFixedWidth(112);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    ui_flex(b, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 2);
    ui_flex_add(white_label(b, text));
    auto* img = new QLabel(b);
    img->setAttribute(Qt::WA_TransparentForMouseEvents);
    img->setPixmap(res_pixmap_tinted(res_path(image), Qt::white, 255));
    ui_flex_add(img);
    ui_flex_add(b);
    return b;
}

// The navigation button that stands for a page of the home host. The channel pages have none,
// and the layer page's button is chosen with the layer: both leave the bar as it is.
QWidget* nav_button_for(HomeState* s, uint16_t page_id) {
    switch (page_id) {
    case PAGE_BRIEF:
        return s->home_button;
    case PAGE_PLAYER:
        return s->media_button;
    case PAGE_SETTING:
        return s->system_button;
    default:
        return nullptr;
    }
}

// Opens a page from the root, then hands its arguments a and b to the page with a separate
// notification. Before a root exists the call does nothing.
void open_with(uint16_t id, int a, int b) {
    PageObj* root = page_root();
    if (!root) return;
    page_open(root, id);
    page_notify_open(page_find(root, id), a, b, false);
}

// Opens the overview with -1, through the installed action if there is one and directly otherwise.
// The home button and the link icon share it.
void open_overview_none() {
    if (g_actions.open_overview)
        g_actions.open_overview(-1);
    else
        open_with(PAGE_BRIEF, -1, 0);
}

// The radio group reports the chosen member, and the widget pointer decides what to open. A layer
// button is recognised by its position in layer_buttons, which equals its layer number.
void on_nav_clicked(RadioGroup*, QWidget* w) {
    HomeState* s = home_state();
    if (!s) return;
    if (w == s->home_button) {
        open_overview_none();
        if (g_actions.panel_refresh) g_actions.panel_refresh();
    } else if (w == s->media_button) {
        open_with(PAGE_PLAYER, 0, 0);
    } else if (w == s->system_button) {
        open_with(PAGE_SETTING, 0, 0);
    } else {
        for (size_t i = 0; i < s->layer_buttons.size(); ++i) {
            if (w != s->layer_buttons[i]) continue;
            if (g_actions.select_layer) {
                g_actions.select_layer(int(i));
            } else if (int(i) < layer_count()) {
                open_with(PAGE_LAYER, 0, -1);
            }
        }
    }
}

// Adds to layer_buttons, bars and bars_per_layer, so it must be called once for each layer in
// ascending order; otherwise positions and layer numbers would no longer match. Captions count
// from 1: layer 0 is shown as 1.
void build_layer_button(HomeState* s, QWidget* bar, int layer) {
    auto* b = new NavButton(bar);
    b->setMinimumWidth(120);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    ui_flex(b, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 2);
    char caption[32];
    std::snprintf(caption, sizeof caption, tr("分层%d"), layer + 1);
    ui_flex_add(caption_label(b, QString::fromUtf8(caption)));
    auto* row = new QWidget(b);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setContentsMargins(4, 4, 4, 4);
    ui_flex(row, UiFlow::Row, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Center, 4);
    ui_set_grow(row, 1);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ui_flex_add(row);

    int n = 0;
    auto add_bar = [&](int kind, int index) {
        // The shift binds tighter than the or: kind 1 with index 3 gives 0x103.
        auto* mb = new MiniBar(row, kind << 8 | index);
        ui_flex_add(mb);
        int strip = strip_number(kind, index);
        // Recorded before the push, when the size of bars is still the position the new bar will
        // take. Numbers outside the strip range are not recorded, which keeps the array access
        // within bounds.
        if (strip >= 0 && strip < STRIP_COUNT) s->bar_of_strip[size_t(strip)] = uint8_t(s->bars.size());
        s->bars.push_back(mb);
        ++n;
    };
    // A layer without a definition gets no bars from here, and entries of kind 0 are skipped.
    if (const LayerDef* def = layer_def(layer)) {
        for (int i = 0; i < def->count; ++i)
            if (def->entries[i].kind != 0) add_bar(def->entries[i].kind, def->entries[i].index);
    }
    // The main output closes the last layer.
    if (layer == layer_count() - 1) add_bar(STRIP_BUS, BUS_MAIN_L);
    s->bars_per_layer.push_back(n);
    ui_flex_add(b);
    s->layer_buttons.push_back(b);
}

void home_create(PageObj* page, uint16_t) {
    auto state = std::make_unique<HomeState>();
    HomeState* s = state.get();
    page->set_state(std::move(state));
    // Must come before the layer buttons are built. The array starts as zeros, and 0 is a valid
    // position, so strips without a bar would otherwise drive the first one.
    s->bar_of_strip.fill(NO_BAR);
    g_home = page;
    page_set_home(page);

    ui_flex(page, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 2);

    auto* bar = ui_obj_create(page);
    ui_box_style(bar, UI_PCT(100), 64, 2, 255, 0x4208, 0, 0);
    bar->border_color = color565(0x630C);
    ui_flex(bar, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);

    s->home_button = fixed_button(bar, "主页", "res/common/img_home.png");
    // Runs in layer order, as build_layer_button requires.
    for (int i = 0; i < layer_count(); ++i) build_layer_button(s, bar, i);
    auto* sep = ui_obj_create(bar);
    ui_box_style(sep, 1, UI_PCT(100), 0, 255, 0x630C, 0, 0);
    s->media_button = fixed_button(bar, "多媒体", "res/media/img_usb_music.png");
    s->system_button = fixed_button(bar, "系统设置", "res/setting/png_icon_setting.png");
    auto* spacer = ui_obj_create(bar);
    ui_set_grow(spacer, 1);
    auto* steps = ui_obj_create(bar);
    steps->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    ui_flex(steps, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    s->undo_button = new StepButton(steps, "res/common/img_undo.png");
    s->redo_button = new StepButton(steps, "res/common/img_redo.png");
    s->undo_button->setToolTip(QString::fromUtf8(tr("撤销 (Ctrl+Z)")));
    s->redo_button->setToolTip(QString::fromUtf8(tr("重做 (Ctrl+Shift+Z)")));
    ui_flex_add(s->undo_button);
    ui_flex_add(s->redo_button);
    // Refreshes at once after the step; waiting for the timer could leave the buttons out of date
    // for up to 250 ms.
    QObject::connect(s->undo_button, &QAbstractButton::clicked, s->undo_button, [] {
        undo_ui_undo();
        home_undo_refresh();
    });
    QObject::connect(s->redo_button, &QAbstractButton::clicked, s->redo_button, [] {
        undo_ui_redo();
        home_undo_refresh();
    });
    auto* link_box = ui_obj_create(bar);
    link_box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    ui_flex(link_box, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    s->link_icon = new LinkIcon(link_box);
    ui_flex_add(s->link_icon);
    // Tapping it shows the link's health; the device list is one button further, on the panel.
    QObject::connect(s->link_icon, &QAbstractButton::clicked, s->link_icon, [] {
        open_overview_none();
        if (link_health_panel_visible())
            link_health_panel_close();
        else
            link_health_panel_open();
    });
    // Polls the confirmation counts and the undo state, so neither has to announce its changes to
    // the bar. As a child of the link icon the timer ends with it.
    auto* link_timer = new QTimer(s->link_icon);
    link_timer->setInterval(LINK_REFRESH_MS);
    QObject::connect(link_timer, &QTimer::timeout, s->link_icon, [] {
        home_link_refresh();
        home_undo_refresh();
    });
    link_timer->start();

    // Home, layers, media and system form a single group, so one mark moves across the whole bar.
    // The group is made only now because it needs the finished buttons.
    std::vector<QWidget*> members{s->home_button};
    for (auto* b : s->layer_buttons) members.push_back(b);
    members.push_back(s->media_button);
    members.push_back(s->system_button);
    s->nav_group = radio_group_create(members.data(), int(members.size()));
    radio_group_set_cb(s->nav_group, on_nav_clicked);
    radio_group_select(s->nav_group, s->home_button);

    auto* body = ui_obj_create(page);
    ui_set_size(body, UI_PCT(100), -1);
    ui_set_grow(body, 1);
    s->host = page_host_create(body);
    ui_fill_parent(s->host);
    // Working pages are built when first shown: adding them with autoshow on would build every one
    // of them at start-up (and run their show and hide) only to show the layer page.
    for (uint16_t id = PAGE_BRIEF; id <= PAGE_SETTING; ++id) page_host_add(s->host, id);
    page_host_set_autoshow(s->host, true);
    // Shown explicitly, since adding the pages above showed none of them. The id is read only
    // here, so a change made later has no effect on an existing home page.
    page_host_show(s->host, g_first_page);

    // The state is looked up on each call because the hook can outlive the page. Changes in
    // another host are ignored, so a page shown inside a working page does not move the mark on
    // the bar.
    page_set_changed_hook([](PageHost* host, PageObj* shown) {
        if (g_actions.close_rename_popup) g_actions.close_rename_popup();
        // The bar follows the page however it was opened (-open, the panel's keys, Back).
        HomeState* hs = home_state();
        if (!hs || host != hs->host || !shown) return;
        if (QWidget* b = nav_button_for(hs, shown->id())) radio_group_select(hs->nav_group, b);
    });
}

void home_open(PageObj*, int, int) {}

// Narrows a reported parameter down to one mini bar: it must be a fader level, its owner must lie
// between STRIP_INPUT and STRIP_DCA, and its strip must have a bar. Each test guards the next
// step, and the last one keeps NO_BAR from being used as an index into bars. The raw level is then
// converted to a percentage.
void home_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    HomeState* s = page_state<HomeState>(page);
    if (!s || param_attr_unit(id) != UNIT_FADER_LEVEL) return;
    int owner = param_attr_owner(id);
    if (owner < STRIP_INPUT || owner > STRIP_DCA) return;
    int strip = strip_number(owner, param_attr_index(id));
    if (strip < 0 || strip >= STRIP_COUNT) return;
    uint8_t bi = s->bar_of_strip[size_t(strip)];
    if (bi == NO_BAR) return;
    s->bars[bi]->set_value(param_percent(UNIT_FADER_LEVEL, value));
}

int home_host_count(PageObj*) {
    return 1;
}
// Gives access to the one nested host; an index other than 0 or a missing state gives nullptr.
PageHost* home_host_at(PageObj* page, int i) {
    HomeState* s = page_state<HomeState>(page);
    return s && i == 0 ? s->host : nullptr;
}

// Designated initialisers must follow the order in which PageInfo declares its members, so a new
// callback has to be inserted at its own place.
const PageInfo home_page_info = {
    .id = PAGE_HOME,
    .name = "home",
    .create = home_create,
    .on_open = home_open,
    .on_param = home_param,
    .host_count = home_host_count,
    .host_at = home_host_at,
};
PAGE_REGISTER(home_page_info);

} // namespace

// Sets the connection state and reads the counts anew; unconfirmed values and names are added into
// one number. A call made before the home page exists is dropped and not remembered, so the icon
// then starts as offline.
void home_show_link_state(bool online) {
    if (HomeState* s = home_state())
        s->link_icon->set_state(online, dc_unconfirmed_count() + dc_unconfirmed_names(),
                                dc_unanswered_count());
}

bool home_link_online() {
    HomeState* s = home_state();
    return s && s->link_icon->online();
}

// Refreshes the counts only: the icon's own online flag is passed back unchanged, so the timer can
// never alter the connection state.
void home_link_refresh() {
    if (HomeState* s = home_state())
        s->link_icon->set_state(s->link_icon->online(), dc_unconfirmed_count() + dc_unconfirmed_names(),
                                dc_unanswered_count());
}

int home_link_badge() {
    HomeState* s = home_state();
    return s ? s->link_icon->badge() : 0;
}

// Called by the timer and straight after an undo or redo; the enabled state also selects the white
// or grey icon.
void home_undo_refresh() {
    HomeState* s = home_state();
    if (!s) return;
    s->undo_button->setEnabled(undo_can_undo());
    s->redo_button->setEnabled(undo_can_redo());
}

QWidget* home_undo_button(bool redo) {
    HomeState* s = home_state();
    if (!s) return nullptr;
    return redo ? static_cast<QWidget*>(s->redo_button) : s->undo_button;
}

HomeLinkLook home_link_look() {
    HomeState* s = home_state();
    return s ? s->link_icon->look() : HomeLinkLook::Offline;
}

PageHost* home_host() {
    HomeState* s = home_state();
    return s ? s->host : nullptr;
}

int home_layer_button_count() {
    HomeState* s = home_state();
    return s ? int(s->layer_buttons.size()) : 0;
}

QWidget* home_layer_button(int i) {
    HomeState* s = home_state();
    if (!s || i < 0 || i >= int(s->layer_buttons.size())) return nullptr;
    return s->layer_buttons[size_t(i)];
}

// Counts the bars actually built, so skipped entries are not included and the main output is
// counted in the last layer. An unknown layer gives 0.
int home_layer_bar_count(int layer) {
    HomeState* s = home_state();
    if (!s || layer < 0 || layer >= int(s->bars_per_layer.size())) return 0;
    return s->bars_per_layer[size_t(layer)];
}

// Tests for NO_BAR before indexing bars, so an invalid strip and a strip without a bar both give
// nullptr.
QWidget* home_bar_of_strip(int strip) {
    HomeState* s = home_state();
    if (!s || strip < 0 || strip >= STRIP_COUNT || s->bar_of_strip[size_t(strip)] == NO_BAR) return nullptr;
    return s->bars[s->bar_of_strip[size_t(strip)]];
}

// The cast is valid because bars holds nothing but MiniBar objects. -1 means there is no bar,
// which keeps that case apart from a level of 0.
int home_bar_value(int strip) {
    auto* b = static_cast<MiniBar*>(home_bar_of_strip(strip));
    return b ? b->value() : -1;
}

QWidget* home_nav_button(int which) {
    HomeState* s = home_state();
    if (!s) return nullptr;
    switch (which) {
    case 0:
        return s->home_button;
    case 1:
        return s->media_button;
    case 2:
        return s->system_button;
    default:
        return nullptr;
    }
}

QWidget* home_link_button() {
    HomeState* s = home_state();
    return s ? s->link_icon : nullptr;
}

// Has to be called before the home page is created, as home_create reads the value just once.
void home_set_first_page(uint16_t id) {
    g_first_page = id;
}

// Returns the single shared set by reference, so callers install actions by assigning to its
// members; they take effect from the next use.
HomeActions& home_actions() {
    return g_actions;
}
