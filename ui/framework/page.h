// Page registry, page objects and hosts, tree navigation and notifications, plus the two
// selection aids pages use for their own bars: the view stack and the radio group.
//
// Pages are described once by a constant PageInfo, registered by their source file at static
// initialisation (PAGE_REGISTER) and finalised by start-up with page_register(nullptr). At run
// time page objects live in page hosts; a host shows exactly one of its pages. Pages are created
// on first use and never destroyed by navigation, only hidden.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PageObj;
class PageHost;
class QAbstractButton;

inline constexpr uint16_t PAGE_ID_MAX = 20;

// Operations of one page kind. Every operation may be null. Pages never receive the two
// reserved slots of the original table, so they are left out.
struct PageInfo {
    uint16_t id = 0;
    const char* name = "";
    void (*create)(PageObj* page, uint16_t id) = nullptr;   // build widgets, once
    void (*on_hide)(PageObj* page) = nullptr;               // stops being current in its host
    void (*on_show)(PageObj* page) = nullptr;               // becomes current in its host
    void (*on_open)(PageObj* page, int a, int b) = nullptr; // sent after navigating to it
    void (*on_key)(PageObj* page, uint16_t key) = nullptr;  // unconsumed panel key
    void (*on_encoder)(PageObj* page, uint16_t control, int step) = nullptr; // step +1 / -1
    void (*on_param)(PageObj* page, uint16_t id, uint16_t value, bool flag) = nullptr;
    void (*on_name)(PageObj* page, uint8_t strip, const char* name) = nullptr;       // "" = default name
    void (*on_mode_name)(PageObj* page, uint8_t number, const char* name) = nullptr; // 1..16
    int (*host_count)(PageObj* page) = nullptr;
    PageHost* (*host_at)(PageObj* page, int i) = nullptr;
};

// --- registry ---
// With a record: queue a copy. With nullptr (once, by start-up): move the queued records into
// the table by id, a later record of the same id replacing an earlier one; ids above 20 are
// dropped with "register page info bug!". Logs "register page: %s\n" per accepted record.
void page_register(const PageInfo* info);
// The slot for id (its id is 0 when nothing was registered there); nullptr when id > 20.
const PageInfo* page_info_get(uint16_t id);
// Forgets the table and the queue (tests).
void page_registry_reset();

// Registers a page at static initialisation: PAGE_REGISTER(home_page_info);
#define PAGE_REGISTER(info) static const bool page_registered_##info = (page_register(&(info)), true)

// Per-page state: pages keep one heap record, freed with the page object.
struct PageState {
    virtual ~PageState() = default;
};

// --- page objects ---
class PageObj : public QWidget {
    Q_OBJECT
public:
    explicit PageObj(QWidget* parent = nullptr);
    uint16_t id() const { return id_; }
    void set_id(uint16_t id) { id_ = id; }
    void set_state(std::unique_ptr<PageState> s) { state_ = std::move(s); }
    // The index within its kind of the channel a channel page shows (-1 none), never the strip
    // number: the panel finds the strip's position (and lights 13..15) by (kind, index).
    int channel() const { return channel_; }
    void set_channel(int index) { channel_ = index; }
    PageState* state() const { return state_.get(); }

private:
    uint16_t id_ = 0;
    int channel_ = -1;
    std::unique_ptr<PageState> state_;
};

template <typename T>
T* page_state(PageObj* page) {
    return page ? static_cast<T*>(page->state()) : nullptr;
}

PageObj* page_obj_create(QWidget* parent);
void page_obj_set_id(PageObj* page, uint16_t id);
uint16_t page_obj_get_id(const QWidget* page); // 0 for anything that is not a page object
const PageInfo* page_obj_get_info(const QWidget* page);
PageObj* page_obj_cast(QWidget* w); // nullptr when w is not a page object

// --- page hosts: a full-size container showing one page of its list ---
class PageHost : public QWidget {
    Q_OBJECT
public:
    struct Item {
        uint16_t id;
        PageObj* page; // null until first created
    };
    explicit PageHost(QWidget* parent = nullptr);
    bool autoshow = false;
    std::vector<Item> items;
    PageObj* current = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

PageHost* page_host_create(QWidget* parent);
void page_host_set_autoshow(PageHost* host, bool on);
// Appends the id; with autoshow also shows it. Returns the entry's index.
int page_host_add(PageHost* host, uint16_t id);
// Makes the page current (creating it on first use), sending hide to the old page and show to
// the new one (both deep), then calls the page-changed hook. Showing the current page again does
// nothing. Returns the page.
PageObj* page_host_show(PageHost* host, uint16_t id);
PageObj* page_host_current(PageHost* host);
// Page of entry index, created (hidden) on first use; nullptr when out of range.
PageObj* page_host_page_at(PageHost* host, int index);
bool page_host_is_host(const QWidget* obj);
// One global hook, called after every change of a host's current page.
void page_set_changed_hook(std::function<void(PageHost*, PageObj*)> hook);

// --- tree operations ---
// First page with that id depth-first from `from` (itself included); creates hidden pages on
// the way, as the search has to look inside them.
PageObj* page_find(QWidget* from, uint16_t id);
// The page with that id when it is `from` or shown below it (current in its host and in every
// host up to `from`); nullptr otherwise. Creates nothing, so asking starts no page's timers.
PageObj* page_find_shown(QWidget* from, uint16_t id);
// Shows the target and every page between `from` and it, top-down. Unknown target: nothing.
void page_open(QWidget* from, uint16_t id);
void page_open(QWidget* from, PageObj* target);

// Call the page's operation; with deep, then every shown page below it (current pages of its
// hosts, recursively). Hidden pages of a host receive nothing.
void page_notify_hide(QWidget* page, bool deep);
void page_notify_show(QWidget* page, bool deep);
void page_notify_open(QWidget* page, int a, int b, bool deep);
void page_notify_key(QWidget* page, uint16_t key, bool deep);
void page_notify_encoder(QWidget* page, uint16_t control, int step, bool deep);
void page_notify_param(QWidget* page, uint16_t id, uint16_t value, bool flag, bool deep);
void page_notify_name(QWidget* page, uint8_t strip, const char* name, bool deep);
void page_notify_mode_name(QWidget* page, uint8_t number, const char* name, bool deep);

// The application's two page references: the root page ("main", id 1) and the home page, which
// receives every device notification (deep).
PageObj* page_root();
void page_set_root(PageObj* root);
PageObj* page_home();
void page_set_home(PageObj* home);

// --- view stack: one visible child view ---
class ViewStack : public QWidget {
    Q_OBJECT
public:
    explicit ViewStack(QWidget* parent = nullptr);
    std::vector<QWidget*> views;

protected:
    void resizeEvent(QResizeEvent* e) override;
};
ViewStack* view_stack_create(QWidget* parent);
// Appends (re-parenting if needed) and sizes it to the stack. Only the first view is made
// visible; later views keep the visibility the caller gave them. Returns the index.
int view_stack_add(ViewStack* stack, QWidget* view);
void view_stack_show(ViewStack* stack, QWidget* view);
void view_stack_show_index(ViewStack* stack, int i); // i out of range: nothing
QWidget* view_stack_current(ViewStack* stack);
int view_stack_current_index(ViewStack* stack); // -1 when none

// --- radio group: exclusive checked state over objects that stay where they are ---
// Members that are QAbstractButton use their checked state; other widgets get a "checked"
// property (read it in paintEvent). A click is a press and release inside the member.
struct RadioGroup;
using RadioGroupCb = std::function<void(RadioGroup*, QWidget*)>;
RadioGroup* radio_group_create(QWidget* const* objs, int n);
// n == 0 or objs == nullptr: empty the group; otherwise fill empty slots in order, growing.
void radio_group_set_members(RadioGroup* g, QWidget* const* objs, int n);
void radio_group_set_cb(RadioGroup* g, RadioGroupCb cb);
void radio_group_set_user(RadioGroup* g, void* user);
void* radio_group_get_user(RadioGroup* g);
QWidget* radio_group_selected(RadioGroup* g);
QWidget* const* radio_group_members(RadioGroup* g, int* n);
// Programmatic selection, no callback; nullptr only clears the old selection.
void radio_group_select(RadioGroup* g, QWidget* obj);
void radio_group_delete(RadioGroup* g);
// Checked state as the group sets it (QAbstractButton::isChecked or the "checked" property).
bool ui_is_checked(const QWidget* w);
void ui_set_checked(QWidget* w, bool on);
