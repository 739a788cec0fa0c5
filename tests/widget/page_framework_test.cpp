// The page framework: registry, hosts, tree navigation, deep notification, view stack and radio
// group, on a small tree shaped like the console's (main > home > input/output > sub-pages).
#include "ui/framework/page.h"

#include "app/base/log.h"
#include "tests/widget/qt_test_app.h"

#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The page operations receive only the page, with no pointer to the test, so the event log and the
// page-to-host map live at file scope. Both must be emptied between tests, since a new page could
// reuse the address of a deleted one.
std::vector<std::string> g_events; // "<op> <id>" in delivery order
std::map<PageObj*, PageHost*> g_hosts;

void rec(const char* op, PageObj* p) {
    g_events.push_back(std::string(op) + " " + std::to_string(p->id()));
}
// Runs nested: adding a child to an autoshow host creates that child at once, so page 2's loop
// enters this function again for 5 and 7, which then build their own hosts before the loop moves
// on.
void op_create(PageObj* p, uint16_t id) {
    rec("create", p);
    // The tree of the console: home holds 3..10 and shows 4; input holds 11; output holds
    // 14, 13, 12 added in that order (so 12 ends up current).
    std::vector<uint16_t> children;
    if (id == 2) children = {3, 4, 5, 6, 7, 8, 9, 10};
    if (id == 5) children = {11};
    if (id == 7) children = {14, 13, 12};
    if (children.empty()) return;
    PageHost* h = page_host_create(p);
    // Entered before any child is added, so that op_host_count and op_host_at already answer for
    // this page while the nested creations and shows run.
    g_hosts[p] = h;
    page_host_set_autoshow(h, true);
    for (uint16_t c : children) page_host_add(h, c);
    // The loop leaves 10, the last page added, as the current one. This switch makes 4 the start
    // page that the tests below expect.
    if (id == 2) page_host_show(h, 4);
}
void op_hide(PageObj* p) {
    rec("hide", p);
}
void op_show(PageObj* p) {
    rec("show", p);
}
void op_open(PageObj* p, int a, int b) {
    g_events.push_back("open " + std::to_string(p->id()) + " " + std::to_string(a) + "," + std::to_string(b));
}
void op_param(PageObj* p, uint16_t id, uint16_t v, bool) {
    g_events.push_back("param " + std::to_string(p->id()) + " " + std::to_string(id) + "=" +
                       std::to_string(v));
}
void op_key(PageObj* p, uint16_t) {
    rec("key", p);
}
int op_host_count(PageObj* p) {
    return g_hosts.count(p) ? 1 : 0;
}
// The count is checked before indexing because operator[] would insert a null host for a page
// without one, and op_host_count would then report 1 for it.
PageHost* op_host_at(PageObj* p, int i) {
    return i == 0 && g_hosts.count(p) ? g_hosts[p] : nullptr;
}

// PageInfo keeps only a character pointer to the name, so the strings are held in a static list
// until the program ends. Each sits behind its own unique_ptr because a short string stores its
// characters inside the object, which would move when the vector grows.
PageInfo info(uint16_t id) {
    PageInfo pi;
    pi.id = id;
    static std::vector<std::unique_ptr<std::string>> names;
    names.push_back(std::make_unique<std::string>("page" + std::to_string(id)));
    pi.name = names.back()->c_str();
    pi.create = op_create;
    pi.on_hide = op_hide;
    pi.on_show = op_show;
    pi.on_open = op_open;
    pi.on_param = op_param;
    pi.on_key = op_key;
    pi.host_count = op_host_count;
    pi.host_at = op_host_at;
    return pi;
}

// Builds the same tree for each test. Only screen is owned here; root and home are plain pointers
// that are valid until TearDown resets it.
class PageTree : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> screen;
    PageObj* root = nullptr;
    PageObj* home = nullptr;
    std::string log;
    std::vector<std::string> setup_events;

    void SetUp() override {
        qt_test_app();
        g_events.clear();
        g_hosts.clear();
        page_registry_reset();
        log_set_sink([this](std::string_view s) { log += s; });
        for (uint16_t id = 1; id <= 14; ++id) {
            PageInfo pi = info(id);
            page_register(&pi);
        }
        // A null record finalises the registry. Records count only from here on, so this has to
        // come before the first page is created.
        page_register(nullptr);
        screen = std::make_unique<QWidget>();
        screen->resize(1280, 800);
        root = page_obj_create(screen.get());
        page_obj_set_id(root, 1);
        // op_create gives page 1 no children, so the root's host is made by hand and entered in
        // the map, where the framework can find it through op_host_at.
        PageHost* h = page_host_create(root);
        g_hosts[root] = h;
        page_host_set_autoshow(h, true);
        // This single add creates home and, through the nested op_create calls, the pages below
        // it. The events it causes are moved to setup_events so that each test starts with an
        // empty log.
        page_host_add(h, 2);
        home = page_host_current(h);
        setup_events = g_events;
        g_events.clear();
    }
    void TearDown() override {
        // The sink captures this fixture, so it is removed before the fixture goes away.
        log_set_sink(nullptr);
        screen.reset();
        g_hosts.clear();
        page_registry_reset();
    }
    // Uses at() so that a page without a host throws instead of gaining a null entry, which
    // op_host_count would count as a host.
    PageHost* host_of(PageObj* p) { return g_hosts.at(p); }
};

TEST(PageRegistry, LaterRecordOfAnIdWinsAndIdsAbove20AreDropped) {
    page_registry_reset();
    std::string log;
    log_set_sink([&](std::string_view s) { log += s; });
    PageInfo a{.id = 7, .name = "first"};
    PageInfo b{.id = 7, .name = "second"};
    PageInfo bad{.id = 21, .name = "bad"};
    PageInfo edge{.id = 20, .name = "set_sys"};
    page_register(&a);
    page_register(&bad);
    page_register(&b);
    page_register(&edge);
    EXPECT_EQ(page_info_get(7)->id, 0) << "nothing counts before start-up finalises";
    page_register(nullptr);
    EXPECT_STREQ(page_info_get(7)->name, "second");
    EXPECT_STREQ(page_info_get(20)->name, "set_sys");
    EXPECT_EQ(page_info_get(21), nullptr);
    EXPECT_EQ(page_info_get(3)->id, 0) << "unregistered slots stay empty";
    // Both records of id 7 are logged, in call order, with the rejected id 21 between them. Which
    // record wins shows only in the table.
    EXPECT_EQ(log, "register page: first\nregister page info bug!\nregister page: second\n"
                   "register page: set_sys\n");
    // The queue is emptied: a second finalisation clears the table.
    page_register(nullptr);
    EXPECT_EQ(page_info_get(7)->id, 0);
    // The sink refers to the local string, so it must be gone before this function returns.
    log_set_sink(nullptr);
    page_registry_reset();
}

TEST_F(PageTree, HomeShowsLayerAndPagesAreCreatedLazily) {
    PageHost* hh = host_of(home);
    ASSERT_NE(page_host_current(hh), nullptr);
    EXPECT_EQ(page_host_current(hh)->id(), 4);
    // Autoshow created 3..10 in turn; nothing below input or output exists yet.
    EXPECT_EQ(g_hosts.count(page_host_current(hh)), 0u);
    // Home's host holds eight pages, so index 100 is past the end and yields null.
    EXPECT_EQ(page_host_page_at(hh, 100), nullptr);
}

TEST_F(PageTree, AutoshowHostShowsEachAddedPageInTurn) {
    // Home's autoshow host built output, which added 14, 13, 12 to its own autoshow host.
    PageObj* output = page_find(root, 7);
    ASSERT_NE(output, nullptr);
    PageHost* oh = host_of(output);
    EXPECT_EQ(page_host_current(oh)->id(), 12);
    // 14 and 13 were shown then hidden as the next one was added.
    std::vector<std::string> sub;
    // Reads setup_events because SetUp has already cleared g_events. Matching on the text is
    // unambiguous, as the ids in this tree end at 14.
    for (const auto& e : setup_events)
        if (e.find(" 14") != std::string::npos || e.find(" 13") != std::string::npos) sub.push_back(e);
    // A new page is created before the old one is hidden: "create 13" precedes "hide 14".
    EXPECT_EQ(sub, (std::vector<std::string>{"create 14", "show 14", "create 13", "hide 14", "show 13",
                                             "hide 13"}));
    // isHidden reports a widget's own hidden flag. The screen is never shown in this fixture, so
    // isVisible would be false even for the current page.
    EXPECT_TRUE(page_find(root, 14)->isHidden());
    EXPECT_FALSE(page_find(root, 12)->isHidden());
}

TEST_F(PageTree, ShowingTheCurrentPageAgainIsSilent) {
    int hook_calls = 0;
    page_set_changed_hook([&](PageHost*, PageObj*) { ++hook_calls; });
    PageObj* p = page_host_show(host_of(home), 4);
    EXPECT_EQ(p->id(), 4);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(hook_calls, 0);
    page_host_show(host_of(home), 8);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"hide 4", "show 8"}));
    // The hook refers to a local counter and is global to the framework, so it must not outlive
    // this test.
    page_set_changed_hook(nullptr);
}

TEST_F(PageTree, OpenDownAPathSwitchesEveryHostTopDown) {
    page_open(root, uint16_t(11));
    // in_charts also gets its show through the deep show of input.
    EXPECT_EQ(g_events, (std::vector<std::string>{"hide 4", "show 5", "show 11"}));
    EXPECT_EQ(page_host_current(host_of(home))->id(), 5);
    EXPECT_EQ(page_host_current(host_of(page_find(root, 5)))->id(), 11);
    EXPECT_FALSE(page_find(root, 11)->isHidden());
    EXPECT_TRUE(page_find(root, 4)->isHidden());

    g_events.clear();
    page_open(root, uint16_t(99)); // unknown: nothing happens
    page_open(root, uint16_t(5));  // already shown: nothing happens
    EXPECT_TRUE(g_events.empty());
}

TEST_F(PageTree, OpenByObject) {
    PageObj* dca = page_find(root, 8);
    g_events.clear();
    page_open(root, dca);
    EXPECT_EQ(page_host_current(host_of(home)), dca);
    EXPECT_EQ(g_events, (std::vector<std::string>{"hide 4", "show 8"}));
}

TEST_F(PageTree, DeepNotificationReachesOnlyShownPages) {
    page_find(root, 5); // input exists (with its sub-page) but is not shown
    page_open(root, uint16_t(7));
    g_events.clear();
    // The last argument asks for deep delivery: home first, then its current page 7, then 12, the
    // current page of 7. With false, as in the next call, only the given page is told.
    page_notify_param(home, 100, 7, false, true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"param 2 100=7", "param 7 100=7", "param 12 100=7"}));

    g_events.clear();
    page_notify_param(home, 100, 8, false, false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"param 2 100=8"}));

    g_events.clear();
    page_notify_open(page_find(root, 7), 3, -1, false);
    page_notify_key(screen.get(), 1, true); // not a page object: nothing
    EXPECT_EQ(g_events, (std::vector<std::string>{"open 7 3,-1"}));
}

TEST_F(PageTree, FindCreatesPagesHiddenAndReturnsTheFirstMatch) {
    EXPECT_EQ(page_find(root, 1), root);
    PageObj* sub = page_find(root, 13);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->id(), 13);
    EXPECT_TRUE(page_find(root, 7)->isHidden()) << "found pages stay hidden";
    EXPECT_EQ(page_find(root, 77), nullptr);
    // The search has to start at a page object. The screen is a plain widget, so nothing is found
    // although root lies below it.
    EXPECT_EQ(page_find(screen.get(), 1), nullptr);
}

// What the panel asks at every light update: only shown pages count, and asking builds nothing.
TEST_F(PageTree, FindShownLooksOnlyAtCurrentPages) {
    EXPECT_EQ(page_find_shown(root, 4)->id(), 4);
    EXPECT_EQ(page_find_shown(root, 2), home);
    EXPECT_EQ(page_find_shown(root, 7), nullptr) << "created but hidden";
    // Page 11 is current in input's own host, but input is not current in home's, and every step
    // on the way down must be.
    EXPECT_EQ(page_find_shown(root, 11), nullptr);
    EXPECT_EQ(page_find_shown(root, 19), nullptr);
    EXPECT_EQ(page_find_shown(nullptr, 4), nullptr);
    EXPECT_TRUE(g_events.empty()) << "no page was created, shown or told";

    page_open(root, uint16_t(11));
    ASSERT_NE(page_find_shown(root, 11), nullptr);
    // Two steps up: the parent of page 11 is the host, and the host's parent is page 5.
    EXPECT_EQ(page_find_shown(root, 5), page_find_shown(root, 11)->parentWidget()->parentWidget());
    EXPECT_EQ(page_find_shown(root, 4), nullptr);
}

TEST(ViewStack, OneVisibleViewAndCallerVisibilityKept) {
    qt_test_app();
    QWidget parent;
    ViewStack* vs = view_stack_create(&parent);
    auto* a = new QWidget;
    auto* b = new QWidget;
    auto* c = new QWidget;
    a->hide();
    // Qt hides a visible widget when its parent changes, so finding b still shown after the add
    // means view_stack_add keeps the state the caller had set.
    b->setVisible(true);
    c->hide();
    EXPECT_EQ(view_stack_add(vs, a), 0);
    EXPECT_EQ(view_stack_add(vs, b), 1);
    EXPECT_EQ(view_stack_add(vs, c), 2);
    EXPECT_FALSE(a->isHidden()) << "the first view is made visible";
    EXPECT_FALSE(b->isHidden()) << "later views keep what the caller set";
    EXPECT_TRUE(c->isHidden());
    EXPECT_EQ(b->parentWidget(), vs);
    view_stack_show_index(vs, 2);
    EXPECT_EQ(view_stack_current(vs), c);
    EXPECT_EQ(view_stack_current_index(vs), 2);
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    // Index 3 is one past the last view; the request is ignored and the current view stays.
    view_stack_show_index(vs, 3);
    EXPECT_EQ(view_stack_current_index(vs), 2);
    view_stack_show(vs, a);
    EXPECT_EQ(view_stack_current_index(vs), 0);
    c->hide();
    a->hide();
    // The current view follows from which view is shown, not from a remembered index, so a caller
    // that hides it directly leaves the stack with none.
    EXPECT_EQ(view_stack_current(vs), nullptr);
    EXPECT_EQ(view_stack_current_index(vs), -1);
}

// Gives a plain QWidget the press and release that a button's own click() would not produce as
// mouse events. sendEvent delivers synchronously, so any callback has run when this returns.
void click(QWidget* w) {
    QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

TEST(RadioGroup, ClicksAreExclusiveAndSelectHasNoCallback) {
    qt_test_app();
    QWidget parent;
    auto* b1 = new QPushButton(&parent);
    auto* b2 = new QPushButton(&parent);
    auto* plain = new QWidget(&parent);
    for (QWidget* w : {static_cast<QWidget*>(b1), static_cast<QWidget*>(b2), plain}) w->resize(50, 20);
    QWidget* members[] = {b1, nullptr, b2, plain};
    RadioGroup* g = radio_group_create(members, 4);
    int n = 0;
    radio_group_members(g, &n);
    EXPECT_EQ(n, 3) << "null entries are not members";
    std::vector<QWidget*> cb;
    radio_group_set_cb(g, [&](RadioGroup*, QWidget* w) { cb.push_back(w); });

    // QAbstractButton::click() emits signals without mouse events, while the plain widget below
    // gets mouse events only. The group has to notice both kinds.
    b1->click();
    EXPECT_TRUE(ui_is_checked(b1));
    b2->click();
    EXPECT_FALSE(ui_is_checked(b1));
    EXPECT_TRUE(ui_is_checked(b2));
    b2->click(); // clicking the selected one keeps it checked
    EXPECT_TRUE(ui_is_checked(b2));
    click(plain);
    EXPECT_TRUE(ui_is_checked(plain));
    EXPECT_FALSE(ui_is_checked(b2));
    // One entry per click, including the second click on b2, which was already selected.
    EXPECT_EQ(cb, (std::vector<QWidget*>{b1, b2, b2, plain}));
    EXPECT_EQ(radio_group_selected(g), plain);

    radio_group_select(g, b1);
    EXPECT_TRUE(ui_is_checked(b1));
    EXPECT_FALSE(ui_is_checked(plain));
    radio_group_select(g, nullptr);
    EXPECT_FALSE(ui_is_checked(b1));
    EXPECT_EQ(radio_group_selected(g), nullptr);
    EXPECT_EQ(cb.size(), 4u) << "programmatic selection calls nothing";

    radio_group_set_members(g, nullptr, 0);
    b1->click();
    EXPECT_EQ(cb.size(), 4u) << "an emptied group no longer listens";
    radio_group_delete(g);
}

} // namespace
