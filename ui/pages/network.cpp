/*
 * Shows and edits the mixer's wired, access point and station settings, and lets the operator pick
 * a Wi-Fi network from a list. Showing the page queries the mixer; settings come in key by key
 * through network_page_apply_key, which looks each one up in a table, and network names through
 * network_page_set_wifi_list. In the other direction the OK buttons check the typed values and
 * call the text commands, address changes going through a warning dialog first. The widgets hang
 * on one NetState owned by the page and reached through g_page, so keys and names that come while
 * there is no page are dropped.
 */
#include "ui/pages/network.h"

#include "app/model/lang.h"
#include "app/model/value_parse.h"
#include "app/protocol/net_check.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/wifi_list.h"
#include "ui/framework/colors.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"
#include "ui/widgets/entry_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int NOTICE_MS = 2000;
// A notice that names what went wrong stays long enough to be read.
constexpr int FAULT_NOTICE_MS = 4000;
const char* const ANY_ADDRESS = "0.0.0.0";
const char* const ADDRESS_CAPTIONS[4] = {"IP地址:", "子网掩码:", "默认网关:", "DNS服务器:"};
const char* const WARNING_TEXT = "警告:\n    如果你设置了错误的网络参数, 你将无法连接此设备.\n    "
                                 "但是你可以长按设备的复位键直至LED快速闪烁来重置网络配置.";

// A widget that reports taps (the Wi-Fi state box, the backdrops).
class Tappable : public UiBox {
public:
    using UiBox::UiBox;
    std::function<void()> on_tap;

protected:
    // Accepting the press keeps it from travelling on to the parent widget, and makes this widget
    // the one that gets the release.
    void mousePressEvent(QMouseEvent* e) override {
        pressed_ = true;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A press that slides off before it is released is not a tap: on a box 100 wide and 50
        // high, a release at (120, 20) lies outside rect() and calls nothing.
        const bool tap = pressed_ && rect().contains(e->position().toPoint());
        pressed_ = false;
        e->accept();
        if (tap && on_tap) on_tap();
    }

private:
    bool pressed_ = false;
};

// The wired or station section's DHCP switch and its four address fields.
struct AddressBlock {
    QCheckBox* dhcp = nullptr;
    // The order is address, mask, gateway, DNS, as in ADDRESS_CAPTIONS. The static check, both
    // send functions and KEY_ROWS pick fields by these indexes, so they have to change together.
    std::array<EntryField*, 4> fields{};
};

// The page owns this state. The slots on the page's widgets hold a raw pointer to it, so it has to
// live as long as they can fire.
struct NetState : PageState {
    NetworkPageParts parts{};
    AddressBlock lan, sta;
    QWidget* ap_view = nullptr;
    QWidget* sta_view = nullptr;
    ViewStack* views = nullptr;
    QLabel* wifi_icon = nullptr;
    bool wifi_up = false;
    QWidget* list_box = nullptr;
    QWidget* list_column = nullptr;
    QLabel* warning_text = nullptr;
    std::function<void()> confirmed; // what the warning's OK sends
    std::vector<QLabel*> captions;   // (label, source text) pairs are re-translated on show
    std::vector<const char*> caption_texts;
};

// Null until network_create runs and again once the page is destroyed; state() turns that into a
// null state, which the public functions test for.
QPointer<PageObj> g_page;
QPointer<QWidget> g_notice;
QPointer<QLabel> g_notice_label;

NetState* state() {
    return g_page ? page_state<NetState>(g_page) : nullptr;
}

QString q(const char* source_text) {
    return QString::fromUtf8(tr(source_text));
}
std::string text_of(const EntryField* f) {
    return f->value();
}

// A label made without a source text is not registered for translation, so retranslate leaves
// alone what other code writes into it, such as the station's network name.
QLabel* white_label(NetState* s, QWidget* parent, const char* source_text, int px = 18) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet("color: #ffffff; background: transparent;");
    l->setFont(ui_font_get(px));
    if (source_text) {
        l->setText(q(source_text));
        s->captions.push_back(l);
        s->caption_texts.push_back(source_text);
    }
    ui_flex_add(l);
    return l;
}

// White marks: a square for the DHCP boxes, a ring (thick when chosen) for AP / Station.
const char* const CHECK_STYLE =
    "QCheckBox, QRadioButton { color: #ffffff; background: transparent; spacing: 8px; }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 18px; height: 18px; border: 2px solid #ffffff;"
    " background: transparent; }"
    "QCheckBox::indicator { border-radius: 4px; }"
    "QCheckBox::indicator:checked { background: #2196f3; }"
    "QRadioButton::indicator { border-radius: 11px; }"
    "QRadioButton::indicator:checked { border: 7px solid #ffffff; width: 8px; height: 8px; }";

QCheckBox* check_box(NetState* s, QWidget* parent) {
    auto* c = new QCheckBox(parent);
    c->setStyleSheet(CHECK_STYLE);
    c->setFont(ui_font_get(18));
    c->setChecked(true);
    c->setText(q("自动获得IP地址"));
    // The null pair keeps both vectors the same length, so that index i means the same label in
    // each; retranslate skips it.
    s->captions.push_back(nullptr); // re-translated with the check boxes below
    s->caption_texts.push_back(nullptr);
    ui_flex_add(c);
    return c;
}

// The caption OK stays on the three section buttons; retranslate renames those of the list and
// warning dialogs.
Button* ok_button(QWidget* parent) {
    auto* b = new Button(parent);
    b->setText(QStringLiteral("OK"));
    b->setMinimumWidth(120);
    b->setFixedHeight(44);
    b->setFont(ui_font_get(18));
    ui_flex_add(b);
    return b;
}

// A row: a white caption 160 wide and a value field that takes the rest.
EntryField* field_row(NetState* s, QWidget* parent, const char* caption, const char* initial,
                      bool secret = false) {
    auto* row = ui_obj_create(parent);
    ui_set_size(row, UI_PCT(100), UI_SIZE_CONTENT);
    ui_set_pad(row, 4);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
    QLabel* l = white_label(s, row, caption);
    l->setFixedWidth(160);
    auto* f = new EntryField(row, secret);
    f->setValue(initial);
    ui_set_grow(f, 1);
    ui_flex_add(f);
    return f;
}

// The button goes back through out, which must not be null; the return value is the row around it.
QWidget* ok_row(QWidget* parent, Button** out) {
    auto* row = ui_obj_create(parent);
    ui_set_size(row, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(row, UiFlow::Row, UiAlign::End, UiAlign::Center, UiAlign::Center, 8);
    *out = ok_button(row);
    return row;
}

// --- the notice ---

void show_notice(const QString& text, uint16_t color, int ms = NOTICE_MS) {
    // One notice is up at a time: the old backdrop is deleted at once, and the label pointer
    // clears itself along with it.
    if (g_notice) delete g_notice.data();
    QWidget* screen = ui_screen();
    if (!screen) return;
    // The parent is the screen, not the page, so a notice stays up when the page is left and can
    // also appear when there is none.
    auto* backdrop = new Tappable(screen); // swallows taps while the notice is up
    backdrop->setProperty("ui_ignore_layout", true);
    backdrop->setGeometry(screen->rect());
    ui_flex(backdrop, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    auto* box = ui_obj_create(backdrop);
    ui_box_style(box, UI_SIZE_CONTENT, UI_SIZE_CONTENT, 16, 255, 0x4208, 8, 1);
    box->border_color = color565(color);
    box->shadow_width = 20;
    box->shadow_color = color565(color);
    ui_flex(box, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    auto* label = new QLabel(box);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ui_font_get(20));
    ui_label_color(label, color);
    label->setText(text);
    ui_flex_add(label);
    backdrop->show();
    backdrop->raise();
    g_notice = backdrop;
    g_notice_label = label;
    QPointer<QWidget> mine = backdrop;
    // The backdrop is also the timer's context object. If a newer notice replaces it before the
    // time is up, the pending call is dropped with it and cannot close the newer one early.
    QTimer::singleShot(ms, backdrop, [mine] {
        if (mine) mine->deleteLater();
    });
}

void fault_notice(const QString& text) {
    show_notice(text, COLOR565_RED, FAULT_NOTICE_MS);
}

// --- enable states ---

void refresh_block(const AddressBlock& b) {
    // With DHCP on, the four fields are shown but disabled, since typed addresses would not be
    // used.
    const bool manual = !b.dhcp->isChecked();
    for (EntryField* f : b.fields) f->setEnabled(manual);
}

// Derives what is enabled and visible from the check boxes and radio buttons, so it has to run
// after each change to them, by tap or by a key from the mixer. In AP mode the Wi-Fi state box is
// hidden, and with it the way to the network list.
void refresh(NetState* s) {
    refresh_block(s->lan);
    refresh_block(s->sta);
    const bool ap = s->parts.ap->isChecked();
    view_stack_show(s->views, ap ? s->ap_view : s->sta_view);
    s->parts.wifi_state->setVisible(!ap);
}

// Keeps the state as a flag beside the icon, because network_page_wifi_up has to report it and a
// pixmap cannot be asked.
void show_wifi_state(NetState* s, bool up) {
    s->wifi_up = up;
    s->wifi_icon->setPixmap(res_pixmap_tinted(up ? QStringLiteral("res/setting/png_icon_wifi_conn.png")
                                                 : QStringLiteral("res/setting/png_icon_wifi_disconn.png"),
                                              color565(up ? COLOR565_GREEN : COLOR565_RED)));
}

// --- sending ---

// A block the core would not send: say which value stopped it.
void report_unsent(const std::string& refused_key) {
    // The send call fills in the key when one value stopped it. An empty key means that no single
    // value was to blame, and the message then says the settings are too long.
    if (refused_key.empty())
        fault_notice(q("设置太长, 未发送!"));
    else
        fault_notice(q("%1 含有换行, 未发送!").arg(QString::fromStdString(refused_key)));
}

// With DHCP off the mixer takes the address as it stands: a zero address or mask, or a gateway
// outside the subnet, would cut the mixer off its network. Refused here with the reason.
bool static_ok(const AddressBlock& b) {
    if (b.dhcp->isChecked()) return true;
    // Indexed by the fault's number, so the order has to follow StaticAddrFault, and a new
    // enumerator needs an entry here. The null in slot 0 is for None, which returns before the
    // lookup.
    static const char* const FAULT_TEXT[] = {nullptr, "IP地址无效!", "子网掩码无效!",
                                             "默认网关无效或不在子网内!"};
    const StaticAddrFault f = static_addr_check(text_of(b.fields[0]).c_str(), text_of(b.fields[1]).c_str(),
                                                text_of(b.fields[2]).c_str());
    if (f == StaticAddrFault::None) return true;
    fault_notice(q(FAULT_TEXT[int(f)]));
    return false;
}

// Wrong addresses lose the mixer: the operator reads the warning (and how to recover) first, and
// only its confirmation sends.
void confirm_then(NetState* s, std::function<void()> send) {
    // Nothing is sent yet: the call waits in confirmed until OK takes it out, while CANCEL or
    // leaving the page drops it. A later call replaces one that is still waiting.
    s->confirmed = std::move(send);
    s->warning_text->setText(q(WARNING_TEXT));
    // The dialog stands outside the page's layout, so it is given the page's current size at each
    // opening.
    s->parts.warning->setGeometry(g_page->rect());
    s->parts.warning->show();
    s->parts.warning->raise();
}

const char* on_off(const QCheckBox* c) {
    return c->isChecked() ? "on" : "off";
}

// The check comes before the warning, so values that fail it are never put up for confirmation.
// The stored call captures only the state and reads the fields when it runs, so it sends what they
// hold at the moment OK is pressed.
void send_wired(NetState* s) {
    if (!static_ok(s->lan)) return;
    confirm_then(s, [s] {
        const auto& f = s->lan.fields;
        std::string refused;
        if (!text_set_wired(on_off(s->lan.dhcp), text_of(f[0]).c_str(), text_of(f[1]).c_str(),
                            text_of(f[2]).c_str(), text_of(f[3]).c_str(), &refused))
            report_unsent(refused);
    });
}

// Takes the same route as send_wired, for the station's addresses only. The network's name and key
// go out separately, from join_chosen.
void send_station_address(NetState* s) {
    if (!static_ok(s->sta)) return;
    confirm_then(s, [s] {
        const auto& f = s->sta.fields;
        std::string refused;
        if (!text_set_station_address(on_off(s->sta.dhcp), text_of(f[0]).c_str(), text_of(f[1]).c_str(),
                                      text_of(f[2]).c_str(), text_of(f[3]).c_str(), &refused))
            report_unsent(refused);
    });
}

// Shows the reason itself, so a caller only has to stop on false. By the limits in the messages, 7
// characters are too few and 64 too many, while 8 to 63 pass if they are plain ASCII. An empty key
// passes only where empty_ok allows it.
bool key_ok(const EntryField* f, bool empty_ok) {
    switch (wifi_key_check(text_of(f).c_str(), empty_ok)) {
    case WifiKeyFault::TooShort:
        show_notice(q("密码至少要8个字符!"), COLOR565_RED);
        return false;
    case WifiKeyFault::TooLong:
        show_notice(q("密码最多63个字符!"), COLOR565_RED);
        return false;
    case WifiKeyFault::NotAscii:
        show_notice(q("密码只能含英文字母、数字和符号!"), COLOR565_RED);
        return false;
    case WifiKeyFault::None:
        break;
    }
    return true;
}

// An empty key is refused here, unlike when joining a network, so this page does not set up an
// open access point. The block is sent at once, without the address warning.
void send_access_point(NetState* s) {
    if (!key_ok(s->parts.ap_key, false)) return;
    std::string refused;
    if (!text_set_access_point(text_of(s->parts.ap_ssid).c_str(), text_of(s->parts.ap_key).c_str(), &refused))
        report_unsent(refused);
}

// --- the Wi-Fi list dialog ---

void hide_list(NetState* s) {
    // Each way out of the dialog comes through here, as do showing and hiding the page, so a typed
    // key does not outlast the dialog.
    s->parts.list_dialog->hide();
    s->parts.list_key->clearValue(); // a station key is sent, never kept
}

// The buttons are deleted at once, not later, so this must not be called from a row's own click
// slot. The vector is emptied with them because the click slots and join_chosen walk through it.
void clear_rows(NetState* s) {
    for (Button* b : s->parts.list_rows) delete b;
    s->parts.list_rows.clear();
}

void join_chosen(NetState* s) {
    Button* chosen = nullptr;
    for (Button* b : s->parts.list_rows)
        if (b->isChecked()) {
            chosen = b;
            break;
        }
    // With no row chosen the dialog simply closes and nothing is sent. A key that fails the check
    // returns before hide_list, so the dialog stays open with the typed key for correction.
    if (chosen) {
        // An open network has no key; a key that is there must be one WPA takes.
        if (!key_ok(s->parts.list_key, true)) return;
        // Shows the chosen name without waiting for the mixer; a later STA_SSID key overwrites it.
        s->parts.sta_ssid->setText(chosen->text());
        std::string refused;
        if (!text_set_station(chosen->text().toStdString().c_str(), text_of(s->parts.list_key).c_str(),
                              &refused))
            report_unsent(refused);
    }
    hide_list(s);
}

void add_row(NetState* s, const std::string& name) {
    auto* b = new Button(s->list_column);
    b->setCheckable(true);
    b->setColors(color565(0x3186), color565(0x0580));
    b->setFixedHeight(44);
    b->setFont(ui_font_get(18));
    b->setText(QString::fromStdString(name));
    ui_flex_add(b);
    ui_set_size(b, UI_PCT(100), 44);
    b->show();
    // Makes the rows act as one choice. Whatever state the click left the button in, the loop
    // checks it and unchecks the others, so tapping the chosen row again keeps it chosen.
    QObject::connect(b, &Button::clicked, b, [s, b] {
        for (Button* other : s->parts.list_rows) other->setChecked(other == b);
    });
    s->parts.list_rows.push_back(b);
}

// --- typed values ---

void open_entry(EntryField* f, uint16_t flags, const char* initial, std::function<void(const char*)> take) {
    // Wraps a callback that needs only the text into the five-argument form the text entry calls.
    // The page is passed as the owner, which is how network_hide can cancel an entry that is still
    // open.
    text_entry_open([take](QWidget*, uint16_t, uint8_t, void*, const char* text) { take(text); }, nullptr, f,
                    0, flags, g_page.data(), initial);
}

// An address field takes only a dotted IPv4 text; anything else leaves the old one.
void edit_address(EntryField* f) {
    // The text comes back later, when the field may already be gone, so the callback holds a
    // guarded pointer instead of f.
    QPointer<EntryField> field = f;
    open_entry(f, 0, text_of(f).c_str(), [field](const char* text) {
        // A text such as "mixer" is dropped without a notice, and the field goes on showing its
        // old address.
        if (field && is_ipv4_text(text)) field->setValue(text);
    });
}

// Serves the access point's name: there is no format to check, and the empty text is allowed, so
// the name can be cleared.
void edit_plain(EntryField* f) {
    QPointer<EntryField> field = f;
    open_entry(f, TEXT_ENTRY_ALLOW_EMPTY, text_of(f).c_str(), [field](const char* text) {
        if (field) field->setValue(text);
    });
}

// Keys are typed blind and the field opens empty: the key already set is never shown or edited.
void edit_key(EntryField* f) {
    QPointer<EntryField> field = f;
    open_entry(f, TEXT_ENTRY_SECRET | TEXT_ENTRY_LONG | TEXT_ENTRY_ALLOW_EMPTY, "",
               [field](const char* text) {
                   // The text replaces the whole field, so confirming an empty entry clears a key
                   // typed earlier.
                   if (field) field->setValue(text);
               });
}

// --- building ---

AddressBlock address_block(NetState* s, QWidget* parent) {
    // The block is only five pointers. The slot below captures a copy of it, which stays valid
    // after this local one has been returned.
    AddressBlock b;
    b.dhcp = check_box(s, parent);
    for (int i = 0; i < 4; ++i) {
        b.fields[size_t(i)] = field_row(s, parent, ADDRESS_CAPTIONS[i], i == 3 ? "8.8.8.8" : ANY_ADDRESS);
        EntryField* f = b.fields[size_t(i)];
        QObject::connect(f, &EntryField::clicked, f, [f] { edit_address(f); });
    }
    // Clicks, not toggled: the mixer's own "ETH_DHCP=on" sets the box too, and must not wipe
    // addresses the operator typed.
    QObject::connect(b.dhcp, &QCheckBox::clicked, b.dhcp, [s, b](bool on) {
        // Turning DHCP on drops the typed addresses. Turning it off again only enables the fields,
        // which then still hold 0.0.0.0.
        if (on)
            for (EntryField* f : b.fields) f->setValue(ANY_ADDRESS);
        refresh(s);
    });
    return b;
}

// The wired and the wireless section both grow by 1, so they share the row's width equally, on
// either side of the thin divider.
QWidget* section(QWidget* parent) {
    auto* sec = ui_obj_create(parent);
    ui_set_size(sec, -1, UI_PCT(100));
    ui_set_grow(sec, 1);
    sec->setContentsMargins(32, 16, 32, 16);
    ui_flex(sec, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    return sec;
}

void build_lan(NetState* s, QWidget* row) {
    QWidget* sec = section(row);
    white_label(s, sec, "有线网线", 22);
    s->lan = address_block(s, sec);
    ok_row(sec, &s->parts.lan_ok);
    QObject::connect(s->parts.lan_ok, &Button::clicked, s->parts.lan_ok, [s] { send_wired(s); });
}

void build_ap_view(NetState* s) {
    // Made without a parent, like the station view; build_wifi adds both to the view stack once
    // they are filled.
    s->ap_view = new QWidget;
    ui_flex(s->ap_view, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    s->parts.ap_ssid = field_row(s, s->ap_view, "WIFI名称:", "");
    s->parts.ap_key = field_row(s, s->ap_view, "WIFI密码:", "", true);
    EntryField* ssid = s->parts.ap_ssid;
    EntryField* key = s->parts.ap_key;
    QObject::connect(ssid, &EntryField::clicked, ssid, [ssid] { edit_plain(ssid); });
    QObject::connect(key, &EntryField::clicked, key, [key] { edit_key(key); });

    auto* row = ui_obj_create(s->ap_view);
    ui_set_size(row, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
    auto* info = ui_obj_create(row);
    ui_set_grow(info, 1);
    ui_flex(info, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);
    // Neither label has a source text, so a language change leaves them alone. They show a bare
    // prefix until the APIP and DOMAIN keys come in.
    for (QLabel** l : {&s->parts.ap_ip, &s->parts.ap_url}) {
        *l = white_label(s, info, nullptr);
        ui_label_color(*l, 0xA514);
    }
    s->parts.ap_ip->setText(QStringLiteral("IP: "));
    s->parts.ap_url->setText(QStringLiteral("URL: "));
    s->parts.ap_ok = ok_button(row);
    QObject::connect(s->parts.ap_ok, &Button::clicked, s->parts.ap_ok, [s] { send_access_point(s); });
}

void build_sta_view(NetState* s) {
    s->sta_view = new QWidget;
    ui_flex(s->sta_view, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    auto* row = ui_obj_create(s->sta_view);
    ui_set_size(row, UI_PCT(100), UI_SIZE_CONTENT);
    ui_set_pad(row, 4);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
    white_label(s, row, "WIFI名称:")->setFixedWidth(160);
    // A label and not a field: the name changes only by choosing a network in the list dialog or
    // by the mixer's STA_SSID.
    s->parts.sta_ssid = white_label(s, row, nullptr);
    s->sta = address_block(s, s->sta_view);
    ok_row(s->sta_view, &s->parts.sta_ok);
    QObject::connect(s->parts.sta_ok, &Button::clicked, s->parts.sta_ok, [s] { send_station_address(s); });
}

void build_wifi(NetState* s, QWidget* row) {
    QWidget* sec = section(row);
    white_label(s, sec, "无线网络", 22);
    auto* mode = ui_obj_create(sec);
    ui_set_size(mode, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(mode, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 24);
    s->parts.ap = new QRadioButton(QStringLiteral("AP"), mode);
    s->parts.station = new QRadioButton(QStringLiteral("Station"), mode);
    for (QRadioButton* r : {s->parts.ap, s->parts.station}) {
        r->setAutoExclusive(false); // the page checks one and unchecks the other
        r->setStyleSheet(CHECK_STYLE);
        r->setFont(ui_font_get(18));
        ui_flex_add(r);
    }
    s->parts.ap->setChecked(true);
    QObject::connect(s->parts.ap, &QRadioButton::clicked, s->parts.ap, [s] {
        // Without auto-exclusion, a tap on the button that is already chosen would uncheck it.
        // Setting both states outright keeps exactly one chosen. This only switches the view;
        // nothing is sent until an OK button is pressed.
        s->parts.ap->setChecked(true);
        s->parts.station->setChecked(false);
        refresh(s);
    });
    QObject::connect(s->parts.station, &QRadioButton::clicked, s->parts.station, [s] {
        s->parts.station->setChecked(true);
        s->parts.ap->setChecked(false);
        refresh(s);
    });
    auto* spacer = ui_obj_create(mode);
    // Takes up the free width and so pushes the Wi-Fi state box to the right end.
    ui_set_grow(spacer, 1);
    auto* state_box = new Tappable(mode);
    state_box->setContentsMargins(24, 4, 24, 4);
    ui_flex(state_box, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    ui_flex_add(state_box);
    s->wifi_icon = new QLabel(state_box);
    ui_flex_add(s->wifi_icon);
    s->parts.wifi_state = state_box;
    show_wifi_state(s, false);
    // The dialog is built after this section, but the pointer is read only at the tap. Opening
    // just shows the rows received so far; asking for new ones is left to the refresh button.
    state_box->on_tap = [s] {
        s->parts.list_dialog->setGeometry(g_page->rect());
        s->parts.list_dialog->show();
        s->parts.list_dialog->raise();
    };

    auto* views_box = ui_obj_create(sec);
    ui_set_size(views_box, UI_PCT(100), -1);
    ui_set_grow(views_box, 1);
    s->views = view_stack_create(views_box);
    ui_fill_parent(s->views);
    build_ap_view(s);
    build_sta_view(s);
    view_stack_add(s->views, s->ap_view);
    view_stack_add(s->views, s->sta_view);
}

void build_list_dialog(NetState* s, PageObj* page) {
    auto* backdrop = new Tappable(page);
    backdrop->setProperty("ui_ignore_layout", true);
    backdrop->bg = color565(0x0000, 204);
    // A tap beside the box counts as CANCEL and clears the typed key too.
    backdrop->on_tap = [s] { hide_list(s); };
    ui_flex(backdrop, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    auto* box = new Tappable(backdrop); // taps inside the box are not the backdrop's
    ui_flex_add(box);
    ui_box_style(box, UI_PCT(50), UI_PCT(80), 16, 255, 0x0000, 8, 0);
    box->shadow_width = 20;
    box->shadow_color = color565(COLOR565_GREEN);
    ui_flex(box, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);

    auto* head = ui_obj_create(box);
    ui_set_size(head, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(head, UiFlow::Row, UiAlign::SpaceBetween, UiAlign::Center, UiAlign::Center, 8);
    white_label(s, head, "WIFI热点列表:");
    s->parts.list_refresh = ok_button(head);
    QObject::connect(s->parts.list_refresh, &Button::clicked, s->parts.list_refresh, [s] {
        // The old rows go first, because incoming names are appended and would otherwise end up
        // below them.
        clear_rows(s);
        wifi_list_request();
    });

    auto* scroll = new QScrollArea(box);
    scroll->setStyleSheet(
        "QScrollArea { background: transparent; border: 1px solid rgba(255,255,255,102); }");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui_set_size(scroll, UI_PCT(100), -1);
    ui_set_grow(scroll, 1);
    ui_flex_add(scroll);
    // The scroll area becomes the owner in setWidget; the pointer is kept so that add_row can put
    // its buttons into the column.
    s->list_column = new QWidget;
    s->list_column->setStyleSheet("background: transparent;");
    ui_flex(s->list_column, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 2);
    scroll->setWidget(s->list_column);

    s->parts.list_key = field_row(s, box, "密码:", "", true);
    EntryField* key = s->parts.list_key;
    QObject::connect(key, &EntryField::clicked, key, [key] { edit_key(key); });

    auto* actions = ui_obj_create(box);
    ui_set_size(actions, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(actions, UiFlow::Row, UiAlign::SpaceAround, UiAlign::Center, UiAlign::Center, 8);
    s->parts.list_cancel = ok_button(actions);
    s->parts.list_ok = ok_button(actions);
    for (Button* b : {s->parts.list_cancel, s->parts.list_ok}) b->setFixedWidth(80);
    QObject::connect(s->parts.list_cancel, &Button::clicked, s->parts.list_cancel, [s] { hide_list(s); });
    QObject::connect(s->parts.list_ok, &Button::clicked, s->parts.list_ok, [s] { join_chosen(s); });
    s->parts.list_dialog = backdrop;
    backdrop->hide();
}

void build_warning(NetState* s, PageObj* page) {
    auto* backdrop = new Tappable(page); // taps beside the box change nothing
    backdrop->setProperty("ui_ignore_layout", true);
    backdrop->bg = color565(0x0000, 204);
    ui_flex(backdrop, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    auto* box = ui_obj_create(backdrop);
    ui_box_style(box, UI_PCT(70), UI_SIZE_CONTENT, 24, 255, 0x4208, 8, 0);
    ui_flex(box, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Center, 24);
    // Has no source text because confirm_then sets the translated warning at each opening, so the
    // text is in the current language anyway.
    s->warning_text = white_label(s, box, nullptr, 20);
    s->warning_text->setWordWrap(true);
    auto* actions = ui_obj_create(box);
    ui_flex(actions, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 48);
    s->parts.warning_cancel = ok_button(actions);
    s->parts.warning_ok = ok_button(actions);
    for (Button* b : {s->parts.warning_cancel, s->parts.warning_ok}) b->setMinimumWidth(160);
    QObject::connect(s->parts.warning_cancel, &Button::clicked, backdrop, [s] {
        s->confirmed = nullptr;
        s->parts.warning->hide();
    });
    QObject::connect(s->parts.warning_ok, &Button::clicked, backdrop, [s] {
        // The call is taken out and the dialog hidden before it runs, so a notice it raises is not
        // shown over an open warning and a second OK finds nothing to send. A moved-from
        // std::function has no specified content, hence the explicit null.
        std::function<void()> send = std::move(s->confirmed);
        s->confirmed = nullptr;
        s->parts.warning->hide();
        if (send) send();
    });
    s->parts.warning = backdrop;
    backdrop->hide();
}

// Touches widgets from both sections and both dialogs, so it may run only after all of them are
// built. The texts are looked up anew from their sources each time, which makes repeated calls
// harmless.
void retranslate(NetState* s) {
    for (size_t i = 0; i < s->captions.size(); ++i)
        if (s->captions[i]) s->captions[i]->setText(q(s->caption_texts[i]));
    for (QCheckBox* c : {s->lan.dhcp, s->sta.dhcp}) c->setText(q("自动获得IP地址"));
    s->parts.list_refresh->setText(q("刷新"));
    s->parts.list_cancel->setText(q("取消"));
    s->parts.list_ok->setText(q("确认"));
    s->parts.warning_cancel->setText(q("取消"));
    s->parts.warning_ok->setText(q("我知道了!"));
}

void network_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<NetState>();
    // Taken before the move: handing over the unique_ptr changes the owner but not the object's
    // address, so s stays valid.
    NetState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    ui_fill_background(page, 0x3186);
    ui_set_pad(page, 4);
    ui_flex(page, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 2);
    auto* row = ui_obj_create(page);
    ui_set_size(row, UI_PCT(100), -1);
    ui_set_grow(row, 1);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);
    build_lan(s, row);
    auto* split = ui_obj_create(row);
    ui_box_style(split, 1, UI_PCT(100), 0, 255, 0x9CF3, 0, 0);
    build_wifi(s, row);
    // The dialogs are made after the row, as later siblings that stack above it. They cover the
    // page only once they are opened.
    build_list_dialog(s, page);
    build_warning(s, page);
    retranslate(s);
    refresh(s);
}

// Closes a list left open, picks up a language change made while the page was hidden, and asks the
// mixer for its settings. Until the answer comes, the fields keep what they held before.
void network_show(PageObj* page) {
    NetState* s = page_state<NetState>(page);
    if (!s) return;
    hide_list(s);
    retranslate(s);
    network_query();
    refresh(s);
}

void network_hide(PageObj* page) {
    // Comes first, because an entry that is still open could write a key back into a field after
    // it has been cleared below.
    text_entry_cancel_for(page);
    if (NetState* s = page_state<NetState>(page)) {
        hide_list(s);
        s->parts.ap_key->clearValue();
        // Drops an unconfirmed change, so that it cannot be sent on a later visit.
        s->confirmed = nullptr;
        s->parts.warning->hide();
    }
}

const PageInfo network_page_info = {
    .id = PAGE_NETWORK,
    .name = "network",
    .create = network_create,
    .on_hide = network_hide,
    .on_show = network_show,
};
PAGE_REGISTER(network_page_info);

// setting_page_open counts pages from PAGE_SET_SCENE, hence the subtraction.
const OpenName network_open_name = {"network", -1, -1,
                                    [](int) { setting_page_open(PAGE_NETWORK - PAGE_SET_SCENE); }};
OPEN_NAME_REGISTER(network_open_name);

void set_field(EntryField* f, const std::string& v) {
    f->setValue(v);
}

// What each key of the mixer's answer shows. AP_KEY and STA_KEY are left out on purpose: a key is
// never put on screen or into a field.
using Apply = void (*)(NetState*, const std::string&);
// A plain function pointer is enough, as the handlers capture nothing and get the state passed in.
// Supporting another key takes just one more row.
struct KeyRow {
    const char* key;
    Apply apply;
};
// Values are compared exactly, and anything unexpected, the empty text included, falls to one
// side: DHCP is on unless the value is "off", the mode is AP unless it is "sta", and the Wi-Fi is
// down unless it is "up".
const KeyRow KEY_ROWS[] = {
    {"ETH_DHCP", [](NetState* s, const std::string& v) { s->lan.dhcp->setChecked(v != "off"); }},
    {"ETH_IP", [](NetState* s, const std::string& v) { set_field(s->lan.fields[0], v); }},
    {"ETH_NETMASK", [](NetState* s, const std::string& v) { set_field(s->lan.fields[1], v); }},
    {"ETH_GATEWAY", [](NetState* s, const std::string& v) { set_field(s->lan.fields[2], v); }},
    {"ETH_DNS", [](NetState* s, const std::string& v) { set_field(s->lan.fields[3], v); }},
    {"WIFI_MODE",
     [](NetState* s, const std::string& v) {
         s->parts.station->setChecked(v == "sta");
         s->parts.ap->setChecked(v != "sta");
     }},
    {"AP_SSID", [](NetState* s, const std::string& v) { set_field(s->parts.ap_ssid, v); }},
    {"STA_SSID",
     [](NetState* s, const std::string& v) { s->parts.sta_ssid->setText(QString::fromStdString(v)); }},
    {"WIFI_DHCP", [](NetState* s, const std::string& v) { s->sta.dhcp->setChecked(v != "off"); }},
    {"WIFI_IP", [](NetState* s, const std::string& v) { set_field(s->sta.fields[0], v); }},
    {"WIFI_NETMASK", [](NetState* s, const std::string& v) { set_field(s->sta.fields[1], v); }},
    {"WIFI_GATEWAY", [](NetState* s, const std::string& v) { set_field(s->sta.fields[2], v); }},
    {"WIFI_DNS", [](NetState* s, const std::string& v) { set_field(s->sta.fields[3], v); }},
    {"WIFI_STATE", [](NetState* s, const std::string& v) { show_wifi_state(s, v == "up"); }},
    {"APIP",
     [](NetState* s, const std::string& v) { s->parts.ap_ip->setText("IP: " + QString::fromStdString(v)); }},
    {"DOMAIN",
     [](NetState* s, const std::string& v) {
         // An empty name leaves the bare prefix, so no link without a host is shown.
         s->parts.ap_url->setText(v.empty() ? QStringLiteral("URL: ")
                                            : "URL: http://" + QString::fromStdString(v) + "/");
     }},
};

} // namespace

// A key without a row changes no widget. The closing refresh is needed because setChecked does not
// emit clicked: without it, ETH_DHCP=off would clear the box but leave the address fields
// disabled.
void network_page_apply_key(const std::string& key, const std::string& value) {
    NetState* s = state();
    if (!s) return;
    for (const KeyRow& row : KEY_ROWS)
        if (key == row.key) row.apply(s, value);
    refresh(s);
}

// Appends to the rows already there, so a list that comes in several calls adds up. Only the
// refresh button empties it.
void network_page_set_wifi_list(const std::vector<std::string>& names) {
    NetState* s = state();
    if (!s) return;
    for (const std::string& n : names) add_row(s, n);
}

// A missing answer is tested first, since an empty refused list means success only if the mixer
// did answer. Otherwise the refused keys are named together: ETH_IP and ETH_DNS, for example,
// appear as "ETH_IP, ETH_DNS".
void network_saved_notice(const std::vector<std::string>& refused, bool answered) {
    if (!answered) {
        fault_notice(q("调音台未应答, 设置可能未保存!"));
        return;
    }
    if (refused.empty()) {
        show_notice(q("保存成功!\n重启设备后生效!"), COLOR565_GREEN);
        return;
    }
    QStringList keys;
    for (const std::string& k : refused) keys << QString::fromStdString(k);
    fault_notice(q("调音台未保存: %1").arg(keys.join(QStringLiteral(", "))));
}

// The DHCP boxes and address fields live in the two AddressBlocks, so they are copied into parts
// on each call. The returned pointer leads into the page's state and is valid only as long as the
// page exists.
const NetworkPageParts* network_page_parts() {
    NetState* s = state();
    if (!s) return nullptr;
    s->parts.lan_dhcp = s->lan.dhcp;
    s->parts.lan = s->lan.fields;
    s->parts.sta_dhcp = s->sta.dhcp;
    s->parts.sta = s->sta.fields;
    return &s->parts;
}

// Without a page the answer is false, the same as for a link that is down.
bool network_page_wifi_up() {
    NetState* s = state();
    return s && s->wifi_up;
}

// Both pointers clear themselves when the notice is deleted, so the result is empty from then on.
QString network_page_notice() {
    return g_notice && g_notice_label ? g_notice_label->text() : QString();
}
