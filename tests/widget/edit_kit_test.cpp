// The editing kit: selection over tiles with a real nothing-selected state, steps from the
// encoder, the boxes and the arrow pad, typed entry bound to the id it opened for, the floating
// sub-page host and where Back goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "app/model/param_attr.h"
#include "app/protocol/datacenter.h"
#include "platform/qt/edit_box.h"
#include "tests/support/dc_test_env.h"
#include "tests/widget/widget_input.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/page.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/arrow_pad.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/step_box.h"

namespace {

ParamId in(int ch, int field) {
    return param_id(OWNER_INPUT, ch, field);
}

// Runs a nested event loop instead of sleeping, so the timers of the widgets under test keep
// firing while the test waits.
void wait_ms(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A page with a gain tile, a ratio tile and a high-pass option tile on channel 2.
class EditKitTest : public ::testing::Test {
protected:
    // Declared ahead of the widgets and the kit, so it is constructed before them and destroyed
    // after them.
    DcTestEnv dc;
    std::unique_ptr<QWidget> screen;
    // The page and its tiles are plain pointers owned through Qt's parent chain by screen. They
    // dangle once screen is reset.
    QWidget* page = nullptr;
    ParamTile* gain = nullptr;
    ParamTile* ratio = nullptr;
    OptionTile* hpf = nullptr;
    std::unique_ptr<EditKit> kit;

    void SetUp() override {
        widget_test_init();
        screen = std::make_unique<QWidget>();
        screen->resize(1280, 800);
        ui_screen_set(screen.get());
        page = new QWidget(screen.get());
        page->setGeometry(screen->rect());
        gain = new ParamTile(page);
        gain->setGeometry(10, 10, 120, 80);
        ratio = new ParamTile(page);
        ratio->setGeometry(140, 10, 120, 80);
        hpf = new OptionTile(page);
        hpf->setGeometry(270, 10, 136, 120);
        // Maps a widget to what it edits. It reads hpf->selected() when it is called, so one
        // option tile gives different targets as its chosen item changes.
        kit = std::make_unique<EditKit>(page, [this](QWidget* w) -> std::optional<EditTarget> {
            if (w == gain) return EditTarget{in(2, FIELD_IN_GAIN)};
            if (w == ratio) return EditTarget{in(2, FIELD_IN_COMP_RATIO), 0, true};
            if (w == hpf) {
                // With no item chosen the option tile has nothing to edit, even though it belongs
                // to the kit.
                if (hpf->selected() < 0) return std::nullopt;
                if (hpf->selected() == 0) return EditTarget{in(2, FIELD_IN_HPF_FREQ)};
                // Items 1 and 2 share the filter code id and differ only in edit mode: 0 for item
                // 1, 1 for item 2. The last false is what turns typing off for both.
                return EditTarget{in(2, FIELD_IN_HPF_CODE), hpf->selected() == 2 ? 1 : 0, false, false};
            }
            return std::nullopt;
        });
        // The casts give the braced list one element type. Without them the range could not be
        // deduced from a mix of ParamTile and OptionTile pointers.
        for (QWidget* w :
             {static_cast<QWidget*>(gain), static_cast<QWidget*>(ratio), static_cast<QWidget*>(hpf)})
            kit->add(w);
        show_now(screen.get());
    }
    // Order matters: the kit works on tiles that screen owns, so it goes first, then any open
    // entry, then the widgets. Clearing the registered screen at the end leaves no pointer to a
    // deleted widget for the next test.
    void TearDown() override {
        kit.reset();
        text_entry_reset();
        screen.reset();
        ui_screen_set(nullptr);
    }
    // The default point lies inside both 120 x 80 value tiles. For the option tile pass the centre
    // of an item area, because the point decides which item gets chosen.
    void tap(QWidget* w, QPoint p = QPoint(20, 20)) { click(w, p); }
    // A missing icon counts as not shown. isHidden() looks at the icon's own hide state, so the
    // answer does not depend on whether its ancestors are visible.
    bool pencil_shown() { return text_entry_icon() && !text_entry_icon()->isHidden(); }
};

TEST_F(EditKitTest, NothingSelectedIsARealState) {
    const uint16_t before = dc_get(in(2, FIELD_IN_GAIN));
    EXPECT_FALSE(kit->has_selection());
    EXPECT_EQ(kit->id(), PARAM_UNDEF);
    // A distance of 0 is the arrow pad's sign that nothing is selected; ArrowPadDragsInSteps
    // checks that a press then stays inert.
    EXPECT_EQ(kit->drag_px(), 0);
    EXPECT_FALSE(kit->step(1));
    EXPECT_FALSE(kit->open_entry());
    EXPECT_EQ(dc_get(in(2, FIELD_IN_GAIN)), before);
    EXPECT_FALSE(dc_send_any()) << "no write to field 0 or anywhere else";

    tap(gain);
    ASSERT_TRUE(kit->has_selection());
    EXPECT_TRUE(gain->isChecked());
    EXPECT_TRUE(pencil_shown());
    kit->clear();
    EXPECT_FALSE(kit->has_selection());
    EXPECT_EQ(kit->selected(), nullptr);
    EXPECT_FALSE(gain->isChecked());
    EXPECT_FALSE(pencil_shown());
}

TEST_F(EditKitTest, TapSelectsOneTileAndItsTarget) {
    tap(gain);
    EXPECT_EQ(kit->id(), in(2, FIELD_IN_GAIN));
    EXPECT_EQ(kit->drag_px(), param_drag_px(in(2, FIELD_IN_GAIN)));
    tap(gain);
    EXPECT_TRUE(gain->isChecked()) << "a second tap keeps the tile selected";
    tap(ratio);
    EXPECT_FALSE(gain->isChecked());
    EXPECT_TRUE(ratio->isChecked());

    // An option tile edits what its chosen item edits; the slope item sets edit mode 1 and
    // offers no typing.
    tap(hpf, hpf->itemArea(0).center());
    // The id follows the item just tapped, so the tile must have updated its choice before the kit
    // resolves the target.
    EXPECT_EQ(kit->id(), in(2, FIELD_IN_HPF_FREQ));
    EXPECT_TRUE(pencil_shown());
    tap(hpf, hpf->itemArea(2).center());
    EXPECT_EQ(kit->id(), in(2, FIELD_IN_HPF_CODE));
    EXPECT_EQ(kit->mode(), 1);
    EXPECT_FALSE(pencil_shown());
    EXPECT_FALSE(kit->open_entry());
}

TEST_F(EditKitTest, StepsNudgeTheSelectionAndRatioRunsInverted) {
    dc_set(in(2, FIELD_IN_GAIN), 30);
    // The ratio is stored times ten. One step up is expected to go from 40 to 35, so it moves by
    // half a ratio and downwards, not by one raw unit to 41 or 39.
    dc_set(in(2, FIELD_IN_COMP_RATIO), 40); // 1:4.0
    kit->select(gain);
    EXPECT_TRUE(kit->step(1));
    EXPECT_EQ(dc_get(in(2, FIELD_IN_GAIN)), 31);
    kit->select(ratio);
    kit->step(1);
    EXPECT_EQ(dc_get(in(2, FIELD_IN_COMP_RATIO)), 35) << "up moves to the gentler 1:3.5";

    // Slope selected: the encoder steps the slope of the filter code, not its type.
    dc_set(in(2, FIELD_IN_HPF_CODE), 8);
    // Tapped rather than selected through the kit, because only item 2 of the tile yields edit
    // mode 1.
    tap(hpf, hpf->itemArea(2).center());
    kit->step(1);
    EXPECT_NE(dc_get(in(2, FIELD_IN_HPF_CODE)), 8);
}

TEST_F(EditKitTest, HiddenPageTakesNoStepsAndNoEntry) {
    dc_set(in(2, FIELD_IN_GAIN), 30);
    // Selected before the page is hidden, so the refusals below come from the hidden page and not
    // from an empty selection.
    kit->select(gain);
    page->hide();
    EXPECT_FALSE(kit->step(1));
    EXPECT_FALSE(kit->open_entry());
    EXPECT_EQ(dc_get(in(2, FIELD_IN_GAIN)), 30);
}

TEST_F(EditKitTest, TypedEntryWritesTheIdItWasOpenedFor) {
    // The gain tile stands for a send here: typed levels keep the send's flag bits.
    const ParamId send = in(2, FIELD_IN_SEND_BUS0);
    // Replaces the fixture's kit. The two tiles resolve to different ids, so a write that lands on
    // the wrong one shows up in the checks below.
    kit = std::make_unique<EditKit>(page, [&](QWidget* w) -> std::optional<EditTarget> {
        if (w == gain) return EditTarget{send};
        return EditTarget{in(2, FIELD_IN_GAIN)};
    });
    kit->add(gain);
    kit->add(ratio);
    // Below the flag bits the level is 1200 plus ten per dB: 1200 reads "0.0", and typing -10
    // gives 1200 - 100 = 1100.
    dc_set(send, LEVEL_P_FLAG | 1200);
    dc_set(in(2, FIELD_IN_GAIN), 30);

    tap(gain);
    ASSERT_TRUE(kit->open_entry());
    EXPECT_EQ(host_edit()->text(), "0.0") << "the bare value text";
    host_edit()->setText("-10");
    text_entry_commit();
    EXPECT_EQ(dc_get(send), LEVEL_P_FLAG | 1100) << "flag bits kept";

    // A tap on another tile while typing ends that entry: its text never lands on the new one.
    ASSERT_TRUE(kit->open_entry());
    // Had this been written to the send, its level would be 1400. The checks after the tap show it
    // reaches neither the new tile's id nor the old one: the text is dropped, not committed.
    host_edit()->setText("20");
    tap(ratio);
    EXPECT_FALSE(text_entry_active());
    // With no entry active a commit must do nothing. Calling it here proves that no text is left
    // waiting.
    text_entry_commit();
    EXPECT_EQ(dc_get(in(2, FIELD_IN_GAIN)), 30);
    EXPECT_EQ(dc_get(send), LEVEL_P_FLAG | 1100);
}

TEST_F(EditKitTest, ClearCancelsAnOpenEntry) {
    const uint16_t before = dc_get(in(2, FIELD_IN_GAIN));
    kit->select(gain);
    ASSERT_TRUE(kit->open_entry());
    host_edit()->setText("12");
    kit->clear(); // what a page does when it hides or shows another channel
    EXPECT_FALSE(text_entry_active());
    // A late commit after the cancel must not write the typed 12.
    text_entry_commit();
    EXPECT_EQ(dc_get(in(2, FIELD_IN_GAIN)), before);
}

// Travel is divided by the step distance and truncated towards zero, so -14 / 5 gives -2. A
// distance below 1 is raised to 1: travel -2 with distance -5 gives -2, where a plain division
// would give 0.
TEST(ArrowPadSteps, OneStepPerDragDistanceNeverDividingByZero) {
    struct Row {
        const char* name;
        int travel_up, px, steps;
    };
    const Row rows[] = {
        {"short of one step", 4, 5, 0},      {"one step up", 5, 5, 1},
        {"three down", -15, 5, -3},          {"partial step truncates", -14, 5, -2},
        {"distance 0 counts as 1", 7, 0, 7}, {"negative distance counts as 1", -2, -5, -2},
    };
    for (const Row& r : rows) EXPECT_EQ(arrow_pad_steps(r.travel_up, r.px), r.steps) << r.name;
}

TEST_F(EditKitTest, ArrowPadDragsInSteps) {
    auto* pad = new ArrowPad(page);
    pad->setGeometry(500, 10, 100, 400);
    // A child created after its parent is already on screen stays hidden until it is shown itself.
    pad->show();
    int px = 0;
    // The source is a callback over px, so changing the variable between drags acts like changing
    // the selection.
    pad->setDragSource([&] { return px; });
    std::vector<int> steps;
    QObject::connect(pad, &ArrowPad::step, [&](int d) { steps.push_back(d); });

    // Nothing selected: inert, however far the drag.
    press(pad, QPoint(50, 200));
    EXPECT_FALSE(pad->lit());
    move_to(pad, QPoint(50, 10));
    release(pad, QPoint(50, 10));
    EXPECT_TRUE(steps.empty());

    px = 5;
    press(pad, QPoint(50, 100));
    EXPECT_TRUE(pad->lit());
    // Travel is 100 - 115 = -15, which is three steps down. They arrive as three signals of -1,
    // not one of -3.
    move_to(pad, QPoint(50, 115)); // 3 x 5 px down at once
    EXPECT_EQ(steps, (std::vector<int>{-1, -1, -1}));
    steps.clear();
    // The reference point stays at 115, where the last step was taken. If this small move shifted
    // it to 113, the next one would cover only 3 px and the step would be lost.
    move_to(pad, QPoint(50, 113)); // 2 px up: not yet a step
    move_to(pad, QPoint(50, 110)); // 5 px up from the last step
    EXPECT_EQ(steps, (std::vector<int>{1}));
    release(pad, QPoint(50, 110));
    EXPECT_FALSE(pad->lit());
}

TEST_F(EditKitTest, StepBoxTapsOnceAndRepeatsWhileHeld) {
    StepBox plus(1, page);
    plus.setGeometry(620, 10, 100, 64);
    plus.show();
    int n = 0;
    // Summing the signed steps checks count and direction in one number.
    QObject::connect(&plus, &StepBox::step, [&](int d) { n += d; });
    click(&plus, QPoint(50, 30));
    EXPECT_EQ(n, 1);

    n = 0;
    press(&plus, QPoint(50, 30));
    // Long enough for the hold delay and three repeats, with 50 ms to spare. The check below asks
    // for only two steps, which leaves room for late timers.
    wait_ms(STEP_BOX_HOLD_MS + 3 * STEP_BOX_REPEAT_MS + 50);
    EXPECT_TRUE(plus.repeating());
    const int held = n;
    EXPECT_GE(held, 2);
    release(&plus, QPoint(50, 30));
    EXPECT_EQ(n, held) << "the release after repeating adds no step";
    wait_ms(2 * STEP_BOX_REPEAT_MS);
    EXPECT_EQ(n, held) << "repeating stops with the release";

    StepBox minus(-1, page);
    minus.setGeometry(620, 80, 100, 64);
    minus.show();
    QObject::connect(&minus, &StepBox::step, [&](int d) { n += d; });
    n = 0;
    click(&minus, QPoint(50, 30));
    EXPECT_EQ(n, -1);
}

TEST_F(EditKitTest, LongPressFiresOnlyForAHold) {
    int fired = 0;
    edit_long_press(ratio, [&] { ++fired; });
    click(ratio, QPoint(20, 20));
    // Waits past the hold time after the release, so a timer that the release failed to stop would
    // be caught.
    wait_ms(EDIT_LONG_PRESS_MS + 100);
    EXPECT_EQ(fired, 0) << "a tap is no long press";
    press(ratio, QPoint(20, 20));
    wait_ms(EDIT_LONG_PRESS_MS + 100);
    release(ratio, QPoint(20, 20));
    EXPECT_EQ(fired, 1);
}

// --- floating host and return context, on a small registered page tree ---

std::vector<std::string> g_events;
// Filled by the parent's create callback and read by its sub-host callback. The lambdas capture
// nothing, so they share the host through this global.
PageHost* g_sub_host = nullptr;

void rec(const char* op, PageObj* p) {
    g_events.push_back(std::string(op) + " " + std::to_string(p->id()));
}
// The last two callbacks report one nested host and return it, which is how notifications sent to
// the parent reach the sub-page. Its show, hide and open slots are null, so the parent itself adds
// nothing to g_events.
const PageInfo kParent{5,
                       "parent",
                       [](PageObj* p, uint16_t) { g_sub_host = floating_host_create(p); },
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       [](PageObj*) { return 1; },
                       [](PageObj*, int) { return g_sub_host; }};
// Records its calls in order, with the page id and, for open, both arguments, as in "open 11 1,3".
const PageInfo kSub{11,
                    "sub",
                    nullptr,
                    [](PageObj* p) { rec("hide", p); },
                    [](PageObj* p) { rec("show", p); },
                    [](PageObj* p, int a, int b) {
                        g_events.push_back("open " + std::to_string(p->id()) + " " + std::to_string(a) + "," +
                                           std::to_string(b));
                    }};

TEST_F(EditKitTest, FloatingHostOpensOverItsPageAndCloses) {
    page_registry_reset();
    page_register(&kParent);
    page_register(&kSub);
    page_register(nullptr);
    PageObj* parent = page_obj_create(screen.get());
    parent->set_id(5);
    // Run by hand here. It must come before any use of g_sub_host, which it sets.
    kParent.create(parent, 5);
    parent->show();
    g_events.clear();

    EXPECT_FALSE(floating_host_is_open(g_sub_host));
    PageObj* sub = floating_host_open(g_sub_host, 11, 1, 3);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(floating_host_is_open(g_sub_host));
    EXPECT_EQ(g_sub_host->geometry(), parent->rect()) << "covers the page";
    // Show has to come before open, so the sub-page is already shown when it receives its
    // arguments.
    EXPECT_EQ(g_events, (std::vector<std::string>{"show 11", "open 11 1,3"}));
    g_events.clear();
    floating_host_close(g_sub_host);
    floating_host_close(g_sub_host);
    EXPECT_EQ(g_events, (std::vector<std::string>{"hide 11"})) << "hide once";
    g_events.clear();
    floating_host_open(g_sub_host, 11, 1, 4);
    EXPECT_EQ(g_events, (std::vector<std::string>{"show 11", "open 11 1,4"})) << "shown again on reopening";

    // Closed, the sub-page is out of reach of its parent's show and open (its timers stay
    // stopped); hide still reaches it.
    floating_host_close(g_sub_host);
    g_events.clear();
    page_notify_show(parent, true);
    page_notify_open(parent, 1, 5, true);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(g_events.empty()) << g_events.front();
    page_notify_hide(parent, true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"hide 11"}));
    floating_host_open(g_sub_host, 11, 1, 4);
    g_events.clear();
    page_notify_open(parent, 1, 6, true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"open 11 1,6"})) << "open again while shown";

    // The host is still open and must follow its page to the new size without being reopened.
    parent->resize(800, 600);
    EXPECT_EQ(g_sub_host->size(), QSize(800, 600));

    // The panel: the asked share of the sub-page, centred over its dimmed backdrop.
    QWidget* panel = subpage_panel_create(sub, 80, 80, 0x07E0, 153);
    ASSERT_NE(panel, nullptr);
    QCoreApplication::processEvents();
    sub->resize(800, 600);
    QCoreApplication::processEvents();
    // 80 percent of 800 x 600 is 640 x 480. That leaves margins of 80 and 60, so the panel's
    // centre (319, 239) maps to (399, 299), the centre of the sub-page.
    EXPECT_EQ(panel->size(), QSize(640, 480));
    EXPECT_EQ(panel->mapTo(sub, panel->rect().center()), sub->rect().center());
    page_registry_reset();
}

TEST(ReturnCtx, SetOnlyWhileTheStripPageOpensAndHandlersByCode) {
    return_ctx_reset();
    ReturnCtx seen;
    // The context is copied inside the callback because it holds only while that runs; afterwards
    // the default code and -1 are back.
    return_ctx_open({RETURN_OVERVIEW, 4}, [&] { seen = return_ctx_current(); });
    EXPECT_EQ(seen.code, RETURN_OVERVIEW);
    EXPECT_EQ(seen.arg, 4);
    EXPECT_EQ(return_ctx_current().code, RETURN_DEFAULT);
    EXPECT_EQ(return_ctx_current().arg, -1);

    int back_to = -1;
    return_ctx_set_handler(RETURN_OUTPUT_INFO, [&](int arg) { back_to = arg; });
    return_ctx_go_back({RETURN_OUTPUT_INFO, 9});
    EXPECT_EQ(back_to, 9);
    back_to = -1;
    // Only RETURN_OUTPUT_INFO has a handler, so back_to staying at -1 shows that another code does
    // not fall through to it.
    return_ctx_go_back({RETURN_FX_INFO, 2}); // no handler registered: the layer page
    EXPECT_EQ(back_to, -1);
    // The handler captured back_to by reference, so the shared state is reset before that local
    // goes out of scope.
    return_ctx_reset();
}

} // namespace
