// The device list: covers the screen at start, searches for mixers and connects to the chosen one.
#include "ui/pages/device_list.h"

#include "app/app_core.h"
#include "app/base/config.h"
#include "app/model/lang.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/discovery.h"
#include "app/protocol/transport.h"
#include "app/show_file.h"
#include "ui/framework/colors.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <arpa/inet.h>

namespace {

// One mixer of the list: checkable, the name in white and the address after it.
class DevItem : public QAbstractButton {
public:
    DevItem(QWidget* parent, const DevlistEntry& e) : QAbstractButton(parent), addr(e.addr) {
        setCheckable(true);
        // Choosing a mixer leaves the keyboard focus where it was, for instance in the address
        // field.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(40);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        // The address is in network byte order, as in_addr expects. inet_ntoa returns a static
        // buffer that its next call overwrites, so the text is copied into a QString at once.
        in_addr a{e.addr};
        QString ip = QString::fromLatin1(inet_ntoa(a));
        name_label = new QLabel(QString::fromStdString(e.name), this);
        name_label->setTextFormat(Qt::PlainText);
        name_label->setStyleSheet("QLabel { color: #ffffff; }");
        name_label->setFont(ui_font_16());
        addr_label = new QLabel(this);
        addr_label->setTextFormat(Qt::PlainText);
        // A named mixer shows its address small, grey and in brackets. Without a name the address
        // takes over the name's colour and font, and the empty label is hidden.
        if (!e.name.empty()) {
            addr_label->setText("(" + ip + ")");
            addr_label->setStyleSheet(QString("QLabel { color: %1; }").arg(color565(0x8410).name()));
            addr_label->setFont(ui_font_12());
        } else {
            addr_label->setText(ip);
            addr_label->setStyleSheet("QLabel { color: #ffffff; }");
            addr_label->setFont(ui_font_16());
            name_label->hide();
        }
        // Presses on the text then go to the item itself, so the whole row works as one button.
        for (QLabel* l : {name_label, addr_label}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name_label);
        row->addWidget(addr_label);
        row->addStretch(1);
    }
    uint32_t addr;
    QLabel* name_label;
    QLabel* addr_label;
    QString text_shown() const {
        // isHidden() tells whether the label itself was hidden, so the answer is right even while
        // the page is not on screen; isVisible() would depend on the parents too.
        return name_label->isHidden() ? addr_label->text() : name_label->text() + " " + addr_label->text();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color565(isChecked() ? 0xFC84 : 0x3186));
    }
};

// Only the page pointer is guarded. The others are plain pointers to widgets inside the page,
// valid as long as it lives, so they are reset together by assigning a fresh Devlist.
struct Devlist {
    QPointer<UiBox> page;
    Button* refresh = nullptr;
    Button* connect = nullptr;
    Button* demo = nullptr;
    QWidget* list = nullptr;
    QWidget* list_content = nullptr;
    QVBoxLayout* list_layout = nullptr;
    QLineEdit* address = nullptr;
    std::vector<DevItem*> items;
};
Devlist g;

// Replaceable steps for searching, connecting and resetting; while one is empty, the matching
// default below runs.
DevlistSearchFn g_search;
std::function<void(uint32_t)> g_connect;
std::function<void()> g_reset;

std::vector<DevlistEntry> default_search(uint32_t unicast) {
    std::vector<std::string> extra;
    // Zero means that no address was typed, and the search then gets no extra target.
    if (unicast) {
        in_addr a{unicast};
        extra.emplace_back(inet_ntoa(a));
    }
    std::vector<DevlistEntry> out;
    for (const DiscoveredMixer& m : discovery_search(extra)) out.push_back({m.ip, m.name});
    return out;
}

// Connecting takes a show running in the datacenter out of it first; back at the device list
// there is no mixer, and a held show runs in the datacenter again.
void default_connect(uint32_t addr) {
    show_detach();
    // Set before the requests below, so that they are made with the chosen mixer as the current
    // device.
    device_ip = addr;
    dc_request_all();
}

void default_reset() {
    // The old mixer's address, link flag and pending work are cleared before the show is attached
    // again.
    device_ip = 0;
    link_alive = false;
    dc_clear_pending();
    show_attach();
}

// The operator's typed address: a dotted IPv4 address, else 0.
uint32_t typed_address() {
    if (!g.address) return 0;
    QString t = g.address->text().trimmed();
    in_addr a{};
    // inet_pton accepts the full four-part form only and gives 1 for success, so shortened or
    // mistyped input yields 0. The result is in network byte order like the addresses of the list.
    if (t.isEmpty() || inet_pton(AF_INET, t.toLatin1().constData(), &a) != 1) return 0;
    return a.s_addr;
}

void close_page() {
    if (!g.page) return;
    // Kept in a local because the next line clears g.page. Resetting g before the deletion makes
    // the page count as gone at once, so no later call meets pointers to widgets about to die.
    UiBox* p = g.page;
    g = Devlist{};
    p->hide();
    // From inside the click handler: delete once it has unwound.
    p->deleteLater();
}

Button* make_button(QWidget* parent, const char* caption) {
    auto* b = new Button(parent);
    b->setText(QString::fromUtf8(tr(caption)));
    b->setFixedSize(140, 44);
    b->setFont(ui_font_18());
    return b;
}

// Keeps the page the size of the screen.
class Cover : public QObject {
public:
    // Owned by the page: when the page is deleted this object goes too, and Qt drops the event
    // filter with it.
    Cover(QWidget* screen, QWidget* page) : QObject(page), page_(page) { screen->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) page_->setGeometry(static_cast<QWidget*>(o)->rect());
        // The event is only observed, so the screen still handles its own resize.
        return false;
    }

private:
    QWidget* page_;
};

void build() {
    // A page that went with its screen leaves its item pointers behind; start from nothing.
    g = Devlist{};
    QWidget* screen = ui_screen();
    auto* page = new UiBox(screen);
    page->setGeometry(screen->rect());
    new Cover(screen, page);
    // An alpha of 204 out of 255 is 80 percent black, which leaves the pages below faintly
    // visible.
    page->bg = QColor(0, 0, 0, 204);
    page->setProperty("ui_ignore_layout", true);
    // Clickable: touches never reach the pages below.
    page->setAttribute(Qt::WA_NoMousePropagation);
    ui_flex(page, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);

    auto* panel = ui_obj_create(page);
    panel->bg = Qt::black;
    panel->radius = 8;
    panel->shadow_width = 20;
    panel->shadow_color = color565(0x07E0);
    // 26 pixels on each side; the fixed panel height further down counts them as 26 * 2.
    panel->setContentsMargins(16 + 10, 16 + 10, 16 + 10, 16 + 10);
    panel->setFixedWidth(screen->width() * 35 / 100);
    ui_flex(panel, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);

    auto* header = ui_obj_create(panel);
    ui_set_size(header, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(header, UiFlow::Row, UiAlign::SpaceBetween, UiAlign::Center, UiAlign::Center, 16);
    auto* title = new QLabel(QString::fromUtf8(tr("DEVICE LIST:")), header);
    title->setStyleSheet("QLabel { color: #ffffff; }");
    title->setFont(ui_font_18());
    ui_flex_add(title);
    g.refresh = make_button(header, "REFRESH");
    ui_flex_add(g.refresh);
    header->setFixedHeight(48);

    g.list = ui_obj_create(panel);
    static_cast<UiBox*>(g.list)->border_width = 1;
    static_cast<UiBox*>(g.list)->border_color = QColor(255, 255, 255, 102);
    ui_set_size(g.list, UI_PCT(100), 200);
    // More mixers than the 200 pixels hold scroll inside the box instead of being cut off.
    auto* frame = new QVBoxLayout(g.list);
    // One pixel on each side keeps the scroll area from covering the border of the box.
    frame->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(g.list);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    // Made without a parent, because setWidget() below hands it over to the scroll area, which
    // then owns it.
    g.list_content = new QWidget;
    g.list_layout = new QVBoxLayout(g.list_content);
    g.list_layout->setContentsMargins(0, 0, 0, 0);
    g.list_layout->setSpacing(1);
    // The stretch stays the last entry of the layout and pushes the items to the top;
    // devlist_refresh inserts in front of it.
    g.list_layout->addStretch(1);
    scroll->setWidget(g.list_content);
    frame->addWidget(scroll);

    // Ours: a mixer on another subnet does not hear the broadcast; REFRESH also asks this address.
    g.address = new QLineEdit(panel);
    g.address->setPlaceholderText(QString::fromUtf8(tr("其他网络上调音台的IP地址")));
    g.address->setFont(ui_font_16());
    g.address->setStyleSheet("QLineEdit { color: #ffffff; background: #202020; border: 1px solid #606060;"
                             " padding: 4px; }");
    ui_set_size(g.address, UI_PCT(100), 36);
    ui_flex_add(g.address);

    auto* footer = ui_obj_create(panel);
    ui_set_size(footer, UI_PCT(100), 52);
    ui_flex(footer, UiFlow::Row, UiAlign::SpaceAround, UiAlign::Center, UiAlign::Center, 16);
    g.connect = make_button(footer, "CONNECT");
    ui_flex_add(g.connect);
    g.demo = make_button(footer, "DEMO");
    ui_flex_add(g.demo);

    // Margins, header, list, address, footer and the three gaps between these four: 52 + 48 + 200
    // + 36 + 52 + 24 = 412. A changed height above has to be changed here as well.
    panel->setFixedHeight(26 * 2 + 48 + 200 + 36 + 52 + 3 * 8);

    QObject::connect(g.refresh, &Button::clicked, page, [] { devlist_refresh(); });
    QObject::connect(g.connect, &Button::clicked, page, [] { devlist_connect(); });
    QObject::connect(g.demo, &Button::clicked, page, [] { devlist_demo(); });
    QObject::connect(g.address, &QLineEdit::returnPressed, page, [] { devlist_refresh(); });
    page->show();
    page->raise();
    // Set last, once all the other pointers are filled, since the functions below take a non-null
    // page as the sign that the list can be used.
    g.page = page;
}

} // namespace

void devlist_set_search(DevlistSearchFn fn) {
    g_search = std::move(fn);
}
void devlist_set_connect(std::function<void(uint32_t)> fn) {
    g_connect = std::move(fn);
}
void devlist_set_reset(std::function<void()> fn) {
    g_reset = std::move(fn);
}

// Returns to the state without a mixer and brings up the list. The reset runs on every call, even
// when the page is already open or there is no screen to build it on.
void devlist_open() {
    if (g_reset)
        g_reset();
    else
        default_reset();
    if (g.page) {
        // An open page is raised as it is, with its items, selection and typed address, and no new
        // search is started.
        g.page->show();
        g.page->raise();
        return;
    }
    if (!ui_screen()) return;
    build();
    // The search runs inside devlist_refresh and returns only with its results, so the 100 ms give
    // the new page a chance to be painted first. If the page was closed or replaced meanwhile, the
    // remembered pointer no longer equals g.page and the call does nothing.
    QPointer<UiBox> page = g.page;
    ui_call_later(
        [page] {
            if (page && page == g.page) devlist_refresh();
        },
        100);
}

bool devlist_exists() {
    return g.page != nullptr;
}
QWidget* devlist_page() {
    return g.page;
}

void devlist_refresh() {
    if (!g.page) return;
    // Deleting an item also takes it out of the layout and ends its connections. The selection is
    // lost with it, so a mixer must be chosen again after each refresh.
    for (DevItem* it : g.items) delete it;
    g.items.clear();
    std::vector<DevlistEntry> found = g_search ? g_search(typed_address()) : default_search(typed_address());
    for (const DevlistEntry& e : found) {
        auto* item = new DevItem(g.list_content, e);
        // The count before the push is the new item's place: the first goes to 0, the second to 1,
        // and the stretch moves down behind them.
        g.list_layout->insertWidget(int(g.items.size()), item);
        QObject::connect(item, &QAbstractButton::clicked, item, [item] {
            // Keeps one item chosen at most. A click on the chosen item has already unchecked it
            // when this runs, and the loop checks it again.
            for (DevItem* other : g.items) other->setChecked(other == item);
        });
        g.items.push_back(item);
    }
}

void devlist_set_address(const char* dotted) {
    if (g.address) g.address->setText(QString::fromUtf8(dotted));
}

int devlist_count() {
    return int(g.items.size());
}

std::string devlist_item_text(int i) {
    if (i < 0 || i >= int(g.items.size())) return {};
    return g.items[size_t(i)]->text_shown().toStdString();
}

void devlist_select(int i) {
    // An index outside the list, such as -1, matches nothing and so clears the selection.
    for (size_t k = 0; k < g.items.size(); ++k) g.items[k]->setChecked(int(k) == i);
}

// Connects to the checked mixer and closes the list. With nothing checked the loop ends without
// effect and the page stays open.
void devlist_connect() {
    if (!g.page) return;
    for (DevItem* it : g.items) {
        if (!it->isChecked()) continue;
        uint32_t addr = it->addr;
        if (g_connect)
            g_connect(addr);
        else
            default_connect(addr);
        // This empties g.items while the loop is walking over it, so the return must follow
        // directly.
        close_page();
        return;
    }
}

void devlist_demo() {
    // Leaves the list without connecting: after the default reset device_ip is still 0, and the
    // program goes on without a mixer.
    close_page();
}
