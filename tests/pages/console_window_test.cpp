// The console in a window of any size: the 1280 x 800 canvas drawn at one scale that fits the
// window (the rest black), every page's widgets inside the visible canvas and hit where they are
// seen, a fader dragged through the window writing the same level at every scale, the wheel, the
// edit box and the keyboard map on top of the real pages against the simulator.
#include "tests/pages/page_rig.h"

#include "app/console/shortcuts.h"
#include "app/protocol/panel_state.h"
#include "platform/qt/edit_box.h"
#include "platform/qt/window.h"
#include "ui/framework/open_names.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/layer.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/fader.h"

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t WAIT_MS = 3000;

struct Size {
    const char* name;
    QSize window;
};
// The smallest window, a 1366 x 768 laptop's largest 16:10 window, a full-HD screen (black bars
// left and right) and a 4K 16:10 screen.
const Size SIZES[] = {
    {"640x400", {640, 400}},
    {"1229x768", {1229, 768}},
    {"1920x1080", {1920, 1080}},
    {"3840x2400", {3840, 2400}},
};

// Which widget a pointer event at a window point reaches: the first widget of the canvas that
// Qt hands the event to.
class Receiver : public QObject {
public:
    QWidget* canvas = nullptr;
    QEvent::Type type = QEvent::None;
    QWidget* got = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!got && e->type() == type && w && w->window() == canvas) got = w;
        return false;
    }
};

class ConsoleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        win = std::make_unique<ConsoleWindow>(rig->screen.get());
        win->on_shortcut = shortcut_run; // as start-up wires it
        win->show();
        rig->pump();
    }
    void TearDown() override {
        shortcut_reset();
        win.reset();
    }
    void resize(QSize s) {
        win->resize(s);
        rig->pump();
        ASSERT_EQ(win->size(), s);
    }
    QWidget* canvas() { return rig->screen.get(); }
    QPoint at(QWidget* w, QPoint p) { return win->to_window(QPointF(w->mapTo(canvas(), p))).toPoint(); }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : b;
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
        QMouseEvent e(type, QPointF(p), win->viewport()->mapToGlobal(QPointF(p)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(win->viewport(), &e);
    }
    // The widget a button-less pointer move at window point p reaches.
    QWidget* hit(QPoint p) {
        Receiver r;
        r.canvas = canvas();
        r.type = QEvent::MouseMove;
        qApp->installEventFilter(&r);
        QMouseEvent e(QEvent::MouseMove, QPointF(p), win->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(win->viewport(), &e);
        qApp->removeEventFilter(&r);
        return r.got;
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(win.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(win.get(), &release);
        rig->pump();
    }
    std::unique_ptr<PageRig> rig;
    std::unique_ptr<ConsoleWindow> win;
};

// The part of w not cut away by its ancestors below the canvas, in canvas coordinates.
QRect visible_rect(QWidget* w, QWidget* canvas) {
    QRect r(w->mapTo(canvas, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != canvas; p = p->parentWidget())
        r &= QRect(p->mapTo(canvas, QPoint(0, 0)), p->size());
    return r;
}

TEST_F(ConsoleWindowTest, TheCanvasFillsTheWindowsWidthOrHeightCentredAtOneScale) {
    for (const Size& s : SIZES) {
        SCOPED_TRACE(s.name);
        resize(s.window);
        const QRectF c = win->canvas_rect();
        const double scale = std::min(s.window.width() / 1280.0, s.window.height() / 800.0);
        EXPECT_DOUBLE_EQ(win->canvas_scale(), scale);
        EXPECT_NEAR(c.width(), 1280 * scale, 0.01);
        EXPECT_NEAR(c.height(), 800 * scale, 0.01);
        EXPECT_NEAR(c.left(), s.window.width() - c.right(), 1.0) << "bars of equal width";
        EXPECT_NEAR(c.top(), s.window.height() - c.bottom(), 1.0);
        EXPECT_TRUE(c.left() < 1.0 || c.top() < 1.0) << "touches two opposite edges";
        EXPECT_NEAR(win->to_canvas(win->to_window(QPointF(640, 400))).x(), 640, 0.01);
    }
}

// Every shown widget of every page: inside the visible canvas, and a pointer at the centre of
// what is seen of it reaches it.
TEST_F(ConsoleWindowTest, EveryPagesWidgetsAreInsideTheCanvasAndHitWhereTheyAreSeen) {
    ASSERT_TRUE(rig->sync());
    for (const Size& s : SIZES) {
        resize(s.window);
        const QRectF shown = win->canvas_rect().adjusted(-0.5, -0.5, 0.5, 0.5);
        const double scale = win->canvas_scale();
        for (const OpenName& n : open_names_all()) {
            SCOPED_TRACE(std::string(s.name) + " " + n.name);
            n.open(n.min_index);
            rig->pump(50);
            int probed = 0;
            for (QWidget* w : canvas()->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(canvas())) continue;
                const QRect v = visible_rect(w, canvas());
                if (v.isEmpty()) continue;
                const QRectF in_window(win->to_window(v.topLeft()),
                                       win->to_window(QPointF(v.right() + 1, v.bottom() + 1)));
                EXPECT_TRUE(shown.contains(in_window))
                    << w->metaObject()->className() << " at " << v.x() << "," << v.y() << " " << v.width()
                    << "x" << v.height();
                // A pointer lands on a whole window pixel: widgets smaller than two of them may be
                // missed by a rounding at the smallest scale.
                if (v.width() * scale < 4 || v.height() * scale < 4) continue;
                const QPoint c = v.center();
                QWidget* top = canvas()->childAt(c);
                if (top != w) continue;
                EXPECT_EQ(hit(win->to_window(QPointF(c) + QPointF(0.5, 0.5)).toPoint()), w)
                    << w->metaObject()->className() << " at " << c.x() << "," << c.y();
                ++probed;
            }
            EXPECT_GT(probed, 0);
        }
        open_overview(0);
        rig->pump();
    }
}

// A mouse and a finger, each through Qt's own input path into the window.
enum class Pointer { Mouse, Touch };

TEST_F(ConsoleWindowTest, AFaderDragThroughTheWindowWritesTheSameLevelAtEveryScale) {
    const ParamId level = param_id(STRIP_INPUT, 2, FIELD_FADER);
    ASSERT_TRUE(rig->sync());
    select_layer(0);
    rig->pump();
    const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
    std::vector<uint16_t> held;
    for (const Size& s : SIZES) {
        for (Pointer how : {Pointer::Mouse, Pointer::Touch}) {
            SCOPED_TRACE(std::string(s.name) + (how == Pointer::Touch ? " touch" : " mouse"));
            resize(s.window);
            rig->sim_set(level, 600);
            ASSERT_TRUE(rig->pump_until([&] { return dc_get(level) == 600; }, WAIT_MS));
            rig->pump(50);
            Fader* f = layer_page_strip(strip_number(STRIP_INPUT, 2))->fader();
            const QPoint knob = f->knobRect().center();
            // The fader takes the level from where the pointer is. A window pixel covers two canvas
            // pixels at the smallest scale: the drag ends on a canvas row every scale here has a
            // window row for (a multiple of 100), so the same level is asked for at every scale.
            const int knob_y = f->mapTo(canvas(), knob).y();
            const int end_y = (knob_y - 20) / 100 * 100;
            ASSERT_GT(end_y, f->mapTo(canvas(), QPoint(0, f->travelTop())).y());
            const QPoint end(knob.x(), knob.y() - (knob_y - end_y));
            std::vector<QPoint> path = {at(f, knob)};
            for (int dy = 10; dy < knob_y - end_y; dy += 10) path.push_back(at(f, knob - QPoint(0, dy)));
            path.push_back(at(f, end));
            if (how == Pointer::Mouse) {
                mouse(QEvent::MouseButtonPress, path.front());
                for (size_t k = 1; k < path.size(); ++k) mouse(QEvent::MouseMove, path[k]);
                mouse(QEvent::MouseButtonRelease, path.back());
            } else {
                QWindow* window = win->windowHandle();
                QTest::touchEvent(window, finger.get()).press(0, path.front(), window);
                for (size_t k = 1; k < path.size(); ++k)
                    QTest::touchEvent(window, finger.get()).move(0, path[k], window);
                QTest::touchEvent(window, finger.get()).release(0, path.back(), window);
            }
            ASSERT_TRUE(
                rig->pump_until([&] { return dc_get(level) != 600 && !dc_send_pending(level); }, WAIT_MS));
            const uint16_t v = rig->sim_param(level);
            EXPECT_EQ(v, dc_get(level));
            EXPECT_GT(v, 600) << "up is louder";
            held.push_back(v);
        }
    }
    for (uint16_t v : held) EXPECT_EQ(v, held.front());
}

TEST_F(ConsoleWindowTest, TheWheelTurnsTheEncoderAndTheEditBoxSitsOverItsField) {
    resize({1920, 1080});
    int steps = 0;
    win->on_wheel = [&](int n) { steps += n; };
    const QPoint middle = win->to_window(QPointF(640, 30)).toPoint();
    QWheelEvent wheel(QPointF(middle), win->viewport()->mapToGlobal(QPointF(middle)), {}, {0, 120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(win->viewport(), &wheel);
    EXPECT_EQ(steps, -1);

    host_edit_create(canvas());
    host_edit_show(100, 200, 300, 40, "Kick");
    rig->pump();
    rig->picture("edit_box_1920x1080", win.get());
    HostEdit* e = host_edit();
    const QRectF seen(win->to_window(QPointF(100, 200)), win->to_window(QPointF(400, 240)));
    EXPECT_NEAR(seen.width(), 300 * 1.35, 0.01);
    EXPECT_EQ(hit(seen.center().toPoint()), e);
    EXPECT_TRUE(win->typing());
    // Typed keys reach the box, and no shortcut takes them away from it.
    e->selectAll();
    key(Qt::Key_S, Qt::NoModifier, "S");
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "S");
    EXPECT_NE(layer_page_current_view(), 1);
    host_edit_hide();
    host_edit_reset();
}

TEST_F(ConsoleWindowTest, ShortcutsNavigateAndActOnTheSelectedStrip) {
    ASSERT_TRUE(rig->sync());
    resize({1229, 768});
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
    EXPECT_EQ(layer_page_current_view(), 1);
    key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_BRIEF);
    key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_PLAYER);
    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_SETTING);
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(layer_page_current_view(), 0);

    // Strip keys: the second strip of the layer, its mute, solo and fader, as the mixer holds them.
    uint8_t kind = 0, index = 0;
    ASSERT_TRUE(panel_position_strip(1, &kind, &index));
    key(Qt::Key_Right, Qt::ControlModifier);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(panel_selected_position(), 1);
    EXPECT_EQ(page_host_current(home_host())->channel(), index) << "its channel page is open";
    const ParamId on = param_id(kind, index, FIELD_ON);
    const uint16_t was_on = dc_get(on);
    key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(on) == (was_on ? 0 : 1); }, WAIT_MS));
    const ParamId cue = param_id(kind, index, FIELD_CUE);
    const bool cue_was = level_is_active(dc_get(cue));
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(rig->pump_until([&] { return level_is_active(rig->sim_param(cue)) != cue_was; }, WAIT_MS));
    const ParamId fader = param_id(kind, index, FIELD_FADER);
    rig->sim_set(fader, 600);
    ASSERT_TRUE(rig->pump_until([&] { return dc_get(fader) == 600; }, WAIT_MS));
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(fader) > 600; }, WAIT_MS));
    const uint16_t up = rig->sim_param(fader);
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(fader) < 600; }, WAIT_MS)) << up;

    // A strip selected by touch is the one the keys act on next, not the keyboard's last.
    uint8_t kind3 = 0, index3 = 0, kind4 = 0, index4 = 0;
    ASSERT_TRUE(panel_position_strip(3, &kind3, &index3));
    ASSERT_TRUE(panel_position_strip(4, &kind4, &index4));
    open_strip_page(kind3, index3);
    rig->pump();
    EXPECT_EQ(panel_selected_position(), 3);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(panel_selected_position(), 4);
    EXPECT_EQ(page_host_current(home_host())->channel(), index4);

    // A locked mixer takes no key from the keyboard, as it takes none from the panel.
    const uint16_t shown = rig->shown_working_page()->id();
    rig->sim_set(DC_LOCK_ID, 1);
    ASSERT_TRUE(rig->pump_until([] { return panel_screen_locked(); }, WAIT_MS));
    key(Qt::Key_H, Qt::ControlModifier);
    key(Qt::Key_Up, Qt::ControlModifier);
    rig->pump(100);
    EXPECT_EQ(rig->shown_working_page()->id(), shown);
    EXPECT_EQ(rig->sim_param(fader), dc_get(fader));
    EXPECT_LT(dc_get(fader), 600);
}

TEST_F(ConsoleWindowTest, F11TogglesFullScreenWhichEscapeDoesNotLeave) {
    int keypad = 0;
    win->on_key = [&](uint32_t k, bool pressed) { keypad += k == UI_KEY_ESC && pressed; };
    key(Qt::Key_F11);
    EXPECT_TRUE(win->isFullScreen());
    key(Qt::Key_Escape);
    EXPECT_TRUE(win->isFullScreen()) << "Escape is a keypad key";
    EXPECT_EQ(keypad, 1);
    key(Qt::Key_F11);
    EXPECT_FALSE(win->isFullScreen());

    // A maximised window comes back maximised, and is remembered as maximised while full screen.
    win->showMaximized();
    key(Qt::Key_F11);
    EXPECT_TRUE(win->isFullScreen());
    EXPECT_TRUE(win->place().maximised);
    key(Qt::Key_F11);
    EXPECT_FALSE(win->isFullScreen());
    EXPECT_TRUE(win->isMaximized());
}

TEST_F(ConsoleWindowTest, TheSheetListsEveryShortcut) {
    resize({1920, 1080});
    key(Qt::Key_F1);
    QWidget* sheet = shortcut_sheet();
    ASSERT_NE(sheet, nullptr);
    rig->picture("shortcut_sheet_1920x1080", win.get());
    QStringList texts;
    for (QLabel* l : sheet->findChildren<QLabel*>()) texts << l->text();
    for (const Shortcut& s : shortcuts()) {
        EXPECT_TRUE(texts.contains(QKeySequence(s.key).toString(QKeySequence::NativeText)));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(s.caption_zh)) ||
                    texts.contains(QString::fromUtf8(s.caption_en)));
    }
    // Rows added later must not take a key another row has.
    for (size_t i = 0; i < shortcuts().size(); ++i)
        for (size_t j = i + 1; j < shortcuts().size(); ++j)
            EXPECT_NE(shortcuts()[i].key, shortcuts()[j].key) << i;
    const QRect v = visible_rect(sheet, canvas());
    EXPECT_EQ(v, QRect(0, 0, 1280, 800));
    key(Qt::Key_F1);
    EXPECT_EQ(shortcut_sheet(), nullptr);
}

} // namespace
