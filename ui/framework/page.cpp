/*
 * Registers page descriptions and creates, shows, searches and notifies the tree of pages made
 * from them. Records are queued until page_register(nullptr) moves them into a table indexed by
 * id; a host then makes a page on first need and runs the create operation found there. The tree
 * is not stored as such: a page is asked for its hosts through host_count and host_at, and search,
 * navigation and notification walk down that way. The view stack and the radio group do not use
 * the registry and work on plain widgets.
 */
#include "ui/framework/page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include "app/base/log.h"
#include <array>

namespace {

std::vector<PageInfo> g_pending;
std::array<PageInfo, PAGE_ID_MAX + 1> g_table{};
std::function<void(PageHost*, PageObj*)> g_changed_hook;
QPointer<PageObj> g_root;
QPointer<PageObj> g_home;

// No layout is involved: the child covers the parent as it is now, and PageHost::resizeEvent
// repeats this for pages when their host changes size.
void fill(QWidget* w) {
    if (auto* parent = w->parentWidget()) w->setGeometry(parent->rect());
}

} // namespace

// --- registry ---

void page_register(const PageInfo* info) {
    if (info) {
        // The record is copied, but its name is only a pointer, so the text has to outlive the
        // table.
        g_pending.push_back(*info);
        return;
    }
    // The table is emptied here and the queue at the end, so a second call with nullptr and
    // nothing newly queued would leave no page registered.
    g_table.fill(PageInfo{});
    for (const PageInfo& p : g_pending) {
        if (p.id > PAGE_ID_MAX) {
            log_printf("register page info bug!\n");
            continue;
        }
        g_table[p.id] = p;
        log_printf("register page: %s\n", p.name);
    }
    g_pending.clear();
    g_pending.shrink_to_fit();
}

// Points at the table slot itself. In a slot nobody registered every operation is null, which is
// why callers test an operation before calling it.
const PageInfo* page_info_get(uint16_t id) {
    return id > PAGE_ID_MAX ? nullptr : &g_table[id];
}

void page_registry_reset() {
    g_pending.clear();
    g_table.fill(PageInfo{});
    g_changed_hook = nullptr;
    g_root = nullptr;
    g_home = nullptr;
}

// --- page objects ---

PageObj::PageObj(QWidget* parent) : QWidget(parent) {}

PageObj* page_obj_create(QWidget* parent) {
    auto* p = new PageObj(parent);
    p->setContentsMargins(0, 0, 0, 0);
    if (parent) fill(p);
    return p;
}

void page_obj_set_id(PageObj* page, uint16_t id) {
    if (page) page->set_id(id);
}

PageObj* page_obj_cast(QWidget* w) {
    return qobject_cast<PageObj*>(w);
}

uint16_t page_obj_get_id(const QWidget* page) {
    auto* p = qobject_cast<const PageObj*>(page);
    return p ? p->id() : 0;
}

const PageInfo* page_obj_get_info(const QWidget* page) {
    auto* p = qobject_cast<const PageObj*>(page);
    return p ? page_info_get(p->id()) : nullptr;
}

// --- page hosts ---

PageHost::PageHost(QWidget* parent) : QWidget(parent) {}

void PageHost::resizeEvent(QResizeEvent*) {
    for (const Item& it : items)
        if (it.page) it.page->setGeometry(rect());
}

PageHost* page_host_create(QWidget* parent) {
    auto* h = new PageHost(parent);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (parent) fill(h);
    return h;
}

void page_host_set_autoshow(PageHost* host, bool on) {
    if (host) host->autoshow = on;
}

int page_host_add(PageHost* host, uint16_t id) {
    host->items.push_back({id, nullptr});
    // Taken before autoshow, because showing runs create, which may append further entries.
    int index = int(host->items.size()) - 1;
    if (host->autoshow) page_host_show(host, id);
    return index;
}

// An id without a registered create still gets a page, only an empty one.
static PageObj* host_create_page(PageHost* host, PageHost::Item& item) {
    uint16_t id = item.id;
    auto* page = page_obj_create(host);
    page->setGeometry(host->rect());
    page->set_id(id);
    item.page = page;
    // The entry is filled in before create runs: a create that adds entries to this host may
    // move `item`, so it is not touched afterwards.
    const PageInfo* info = page_info_get(id);
    if (info && info->create) info->create(page, id);
    return page;
}

static PageHost::Item* host_find(PageHost* host, uint16_t id) {
    for (auto& it : host->items)
        if (it.id == id) return &it;
    return nullptr;
}

PageObj* page_host_show(PageHost* host, uint16_t id) {
    if (!host) return nullptr;
    PageHost::Item* item = host_find(host, id);
    if (!item) {
        page_host_add(host, id);
        // Looked up again because the append may have moved the entries. With autoshow on, the add
        // has already created and shown the page, and this call then ends at the test for the
        // current page.
        item = host_find(host, id);
    }
    PageObj* page = item->page;
    if (!page) {
        page = host_create_page(host, *item);
        page->show();
    }
    if (host->current == page) return page;
    if (PageObj* old = host->current) {
        // on_hide runs while the old page is still current and on_show once current has moved on,
        // so a handler that asks the host gets the page it is being told about.
        page_notify_hide(old, true);
        old->hide();
    }
    host->current = page;
    page->show();
    page->raise();
    page_notify_show(page, true);
    if (g_changed_hook) g_changed_hook(host, page);
    return page;
}

PageObj* page_host_current(PageHost* host) {
    return host ? host->current : nullptr;
}

PageObj* page_host_page_at(PageHost* host, int index) {
    if (!host || index < 0 || index >= int(host->items.size())) return nullptr;
    PageHost::Item& item = host->items[size_t(index)];
    if (!item.page) {
        // The returned pointer is used rather than item.page, since create may have added entries
        // and moved item.
        PageObj* page = host_create_page(host, item);
        page->hide();
        return page;
    }
    return item.page;
}

bool page_host_is_host(const QWidget* obj) {
    return qobject_cast<const PageHost*>(obj) != nullptr;
}

void page_set_changed_hook(std::function<void(PageHost*, PageObj*)> hook) {
    g_changed_hook = std::move(hook);
}

// --- tree ---

namespace {

std::vector<PageHost*> hosts_of(PageObj* page) {
    std::vector<PageHost*> out;
    const PageInfo* info = page_obj_get_info(page);
    if (!info || !info->host_count || !info->host_at) return out;
    int n = info->host_count(page);
    for (int i = 0; i < n; ++i) {
        PageHost* h = info->host_at(page, i);
        if (h && page_host_is_host(h)) out.push_back(h);
    }
    return out;
}

// Depth-first search keeping the path of page objects.
bool search(PageObj* node, uint16_t id, PageObj* target, std::vector<PageObj*>& path) {
    path.push_back(node);
    // With a target the comparison is by address and id is ignored. On a match the path is left as
    // it stands, from the start page down to the match.
    if (target ? node == target : node->id() == id) return true;
    for (PageHost* h : hosts_of(node)) {
        // Counted by index with the size read afresh each round, because page_host_page_at may run
        // a create that appends to items.
        for (size_t j = 0; j < h->items.size(); ++j) {
            PageObj* child = page_host_page_at(h, int(j));
            if (child && search(child, id, target, path)) return true;
        }
    }
    path.pop_back();
    return false;
}

void open_path(const std::vector<PageObj*>& path) {
    // Path {root, a, b} shows a in a host of root, then b in a host of a. Written as k + 1 < size
    // so that an empty path does not wrap around; a path of one page shows nothing.
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        PageObj* parent = path[k];
        PageObj* child = path[k + 1];
        for (PageHost* h : hosts_of(parent)) {
            bool done = false;
            for (const auto& it : h->items) {
                if (it.page == child) {
                    page_host_show(h, it.id);
                    done = true;
                    // Leaves at once: showing may have run page handlers that append to items,
                    // after which this loop could not go on.
                    break;
                }
            }
            if (done) break;
        }
    }
}

// Which pages below a page a deep notification reaches. A closed floating host keeps its last
// page: show, open, keys and encoders must not reach it (it would start its timers or take steps
// behind the operator's back); hide, values and names still do, so that it is stopped and current
// when it comes back.
enum class Reach { Shown, All };

template <typename Op>
void dispatch(QWidget* w, bool deep, Reach reach, const Op& op) {
    PageObj* page = page_obj_cast(w);
    if (!page) return;
    // The page itself gets the operation whatever its visibility; reach limits only the hosts
    // below it. Those hosts are asked for after the operation has run, so hosts it built are
    // included.
    op(page, page_info_get(page->id()));
    if (!deep) return;
    for (PageHost* h : hosts_of(page))
        if (h->current && (reach == Reach::All || !h->isHidden())) dispatch(h->current, true, reach, op);
}

} // namespace

PageObj* page_find(QWidget* from, uint16_t id) {
    PageObj* start = page_obj_cast(from);
    if (!start) return nullptr;
    std::vector<PageObj*> path;
    path.reserve(10);
    return search(start, id, nullptr, path) ? path.back() : nullptr;
}

PageObj* page_find_shown(QWidget* from, uint16_t id) {
    PageObj* page = page_obj_cast(from);
    if (!page) return nullptr;
    if (page->id() == id) return page;
    for (PageHost* h : hosts_of(page))
        if (PageObj* found = h->current ? page_find_shown(h->current, id) : nullptr) return found;
    return nullptr;
}

void page_open(QWidget* from, uint16_t id) {
    PageObj* start = page_obj_cast(from);
    if (!start) return;
    std::vector<PageObj*> path;
    path.reserve(10);
    if (search(start, id, nullptr, path)) open_path(path);
}

void page_open(QWidget* from, PageObj* target) {
    PageObj* start = page_obj_cast(from);
    if (!start || !target) return;
    std::vector<PageObj*> path;
    path.reserve(10);
    // The 0 is a filler: with a target given, search does not look at the id.
    if (search(start, 0, target, path)) open_path(path);
}

// This and the notifications below differ in the operation they call and in their reach. A page
// lacking the operation is passed over, but the walk still goes on to the pages under it.
void page_notify_hide(QWidget* page, bool deep) {
    dispatch(page, deep, Reach::All, [](PageObj* p, const PageInfo* i) {
        if (i && i->on_hide) i->on_hide(p);
    });
}
void page_notify_show(QWidget* page, bool deep) {
    dispatch(page, deep, Reach::Shown, [](PageObj* p, const PageInfo* i) {
        if (i && i->on_show) i->on_show(p);
    });
}
void page_notify_open(QWidget* page, int a, int b, bool deep) {
    dispatch(page, deep, Reach::Shown, [=](PageObj* p, const PageInfo* i) {
        if (i && i->on_open) i->on_open(p, a, b);
    });
}
void page_notify_key(QWidget* page, uint16_t key, bool deep) {
    dispatch(page, deep, Reach::Shown, [=](PageObj* p, const PageInfo* i) {
        if (i && i->on_key) i->on_key(p, key);
    });
}
void page_notify_encoder(QWidget* page, uint16_t control, int step, bool deep) {
    dispatch(page, deep, Reach::Shown, [=](PageObj* p, const PageInfo* i) {
        if (i && i->on_encoder) i->on_encoder(p, control, step);
    });
}
void page_notify_param(QWidget* page, uint16_t id, uint16_t value, bool flag, bool deep) {
    dispatch(page, deep, Reach::All, [=](PageObj* p, const PageInfo* i) {
        if (i && i->on_param) i->on_param(p, id, value, flag);
    });
}
void page_notify_name(QWidget* page, uint8_t strip, const char* name, bool deep) {
    dispatch(page, deep, Reach::All, [=](PageObj* p, const PageInfo* i) {
        if (i && i->on_name) i->on_name(p, strip, name);
    });
}
void page_notify_mode_name(QWidget* page, uint8_t number, const char* name, bool deep) {
    dispatch(page, deep, Reach::All, [=](PageObj* p, const PageInfo* i) {
        if (i && i->on_mode_name) i->on_mode_name(p, number, name);
    });
}

PageObj* page_root() {
    return g_root;
}
void page_set_root(PageObj* root) {
    g_root = root;
}
PageObj* page_home() {
    return g_home;
}
void page_set_home(PageObj* home) {
    g_home = home;
}

// --- view stack ---

ViewStack::ViewStack(QWidget* parent) : QWidget(parent) {}

void ViewStack::resizeEvent(QResizeEvent*) {
    for (QWidget* v : views) v->setGeometry(rect());
}

ViewStack* view_stack_create(QWidget* parent) {
    auto* s = new ViewStack(parent);
    s->setContentsMargins(0, 0, 0, 0);
    return s;
}

int view_stack_add(ViewStack* stack, QWidget* view) {
    bool was_hidden = view->isHidden();
    if (view->parentWidget() != stack) view->setParent(stack);
    // Re-parenting hides a widget; restore what the caller set.
    view->setVisible(!was_hidden);
    view->setGeometry(stack->rect());
    stack->views.push_back(view);
    if (stack->views.size() == 1) {
        view->show();
    }
    return int(stack->views.size()) - 1;
}

void view_stack_show(ViewStack* stack, QWidget* view) {
    // The others are hidden first, so the old and new view are not up together. A view that is not
    // in the stack, or nullptr, leaves every view hidden.
    for (QWidget* v : stack->views)
        if (v != view) v->hide();
    for (QWidget* v : stack->views)
        if (v == view) v->show();
}

void view_stack_show_index(ViewStack* stack, int i) {
    if (i < 0 || i >= int(stack->views.size())) return;
    view_stack_show(stack, stack->views[size_t(i)]);
}

QWidget* view_stack_current(ViewStack* stack) {
    // isHidden looks at the view's own flag, so the answer holds while the stack itself is off
    // screen, where isVisible would be false for every view.
    for (QWidget* v : stack->views)
        if (!v->isHidden()) return v;
    return nullptr;
}

int view_stack_current_index(ViewStack* stack) {
    for (size_t i = 0; i < stack->views.size(); ++i)
        if (!stack->views[i]->isHidden()) return int(i);
    return -1;
}

// --- radio group ---

bool ui_is_checked(const QWidget* w) {
    if (!w) return false;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isChecked();
    return w->property("checked").toBool();
}

void ui_set_checked(QWidget* w, bool on) {
    if (!w) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // setChecked has no effect on a button that is not checkable.
        if (!b->isCheckable()) b->setCheckable(true);
        b->setChecked(on);
    } else {
        // Our own checkable widgets (Button, tiles) expose "checked" as a Qt property.
        w->setProperty("checked", on);
    }
    w->update();
}

namespace {

// Turns a press and release inside a plain widget into a click.
// Our own button widgets have a clicked() signal of their own; the filter listens to that too,
// so the group decides after the button's own toggling.
class ClickFilter : public QObject {
    Q_OBJECT
public:
    ClickFilter(QObject* parent, std::function<void(QWidget*)> on_click)
        : QObject(parent), on_click_(std::move(on_click)) {}

protected:
    // A click needs press and release on the same widget with the release inside it: pressing,
    // dragging out and letting go gives none. The result is false throughout, so the widget still
    // handles the events itself.
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        if (e->type() == QEvent::MouseButtonPress) {
            pressed_ = w;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            bool inside = w->rect().contains(me->position().toPoint());
            if (pressed_ == w && inside) {
                pressed_ = nullptr;
                on_click_(w);
            }
            pressed_ = nullptr;
        }
        return false;
    }

public slots:
    void senderClicked() {
        if (auto* w = qobject_cast<QWidget*>(sender())) on_click_(w);
    }

private:
    std::function<void(QWidget*)> on_click_;
    QPointer<QWidget> pressed_;
};

} // namespace

// Widgets are held weakly: a destroyed one leaves a null slot that radio_group_set_members fills
// again. The group owns its filter but not its members. conns keeps the signal hooks so that they
// can be cut before the group is freed.
struct RadioGroup {
    std::vector<QPointer<QWidget>> members;
    std::vector<QMetaObject::Connection> conns;
    ClickFilter* filter = nullptr;
    QPointer<QWidget> selected;
    RadioGroupCb cb;
    void* user = nullptr;
};

static void radio_apply(RadioGroup* g, QWidget* obj, bool with_cb) {
    if (g->selected && g->selected != obj) ui_set_checked(g->selected, false);
    if (obj) ui_set_checked(obj, true);
    g->selected = obj;
    // Runs last, with selected already updated. A click on the member already selected gets here
    // too, so the callback does not imply a change.
    if (with_cb && g->cb) g->cb(g, obj);
}

static void radio_hook(RadioGroup* g, QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setCheckable(true);
        // Qt toggles a checkable button by itself; the group decides instead.
        g->conns.push_back(QObject::connect(b, &QAbstractButton::clicked, b, [g, b] {
            // Qt has already toggled the button by now, so a click on the checked member has just
            // turned it off.
            ui_set_checked(b, true);
            radio_apply(g, b, true);
        }));
    } else if (w->metaObject()->indexOfSignal("clicked()") >= 0) {
        g->conns.push_back(QObject::connect(w, SIGNAL(clicked()), g->filter, SLOT(senderClicked())));
    } else {
        w->installEventFilter(g->filter);
    }
}

static void radio_unhook_all(RadioGroup* g) {
    for (auto& c : g->conns) QObject::disconnect(c);
    g->conns.clear();
    for (auto& m : g->members)
        if (m) m->removeEventFilter(g->filter);
}

RadioGroup* radio_group_create(QWidget* const* objs, int n) {
    auto* g = new RadioGroup;
    // Made before the members are set, because radio_hook ties them to it. It has no parent, so
    // radio_group_delete frees it.
    g->filter = new ClickFilter(nullptr, [g](QWidget* w) { radio_apply(g, w, true); });
    radio_group_set_members(g, objs, n);
    return g;
}

void radio_group_set_members(RadioGroup* g, QWidget* const* objs, int n) {
    // With members given, the call adds to the group rather than replacing it; pass nullptr or 0
    // first to start over. Emptying forgets the selection but does not uncheck the widget.
    if (!objs || n == 0) {
        radio_unhook_all(g);
        g->members.clear();
        g->selected = nullptr;
        return;
    }
    // Slots of destroyed members are reused before the list grows: members {A, null, C} with objs
    // {D, E} become {A, D, C, E}. Null entries in objs are skipped.
    size_t slot = 0;
    for (int i = 0; i < n; ++i) {
        QWidget* w = objs[i];
        if (!w) continue;
        while (slot < g->members.size() && g->members[slot]) ++slot;
        if (slot == g->members.size()) g->members.push_back(nullptr);
        g->members[slot] = w;
        radio_hook(g, w);
    }
}

void radio_group_set_cb(RadioGroup* g, RadioGroupCb cb) {
    g->cb = std::move(cb);
}
void radio_group_set_user(RadioGroup* g, void* user) {
    g->user = user;
}
void* radio_group_get_user(RadioGroup* g) {
    return g->user;
}
QWidget* radio_group_selected(RadioGroup* g) {
    return g->selected;
}

// The result points into one buffer per thread, shared by all groups and overwritten by the next
// call. Destroyed members appear as nullptr, so the positions of the others do not shift.
QWidget* const* radio_group_members(RadioGroup* g, int* n) {
    static thread_local std::vector<QWidget*> view;
    view.clear();
    for (auto& m : g->members) view.push_back(m);
    if (n) *n = int(view.size());
    return view.data();
}

void radio_group_select(RadioGroup* g, QWidget* obj) {
    if (obj && g->selected == obj) return;
    radio_apply(g, obj, false);
}

void radio_group_delete(RadioGroup* g) {
    if (!g) return;
    // The hooks go first: they hold the bare group pointer, and the member widgets live on.
    radio_unhook_all(g);
    delete g->filter;
    delete g;
}

#include "page.moc"
