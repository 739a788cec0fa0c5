/*
 * Builds the scenes page: a grid of checkable scene buttons in one radio group, a row of actions
 * on the checked scene, and a row for the show file. Widgets, timer and parameter binding live in
 * a SceneState owned by the page object, and state() gives nullptr until the page exists. A click
 * goes to on_action, which reads the checked scene and then acts, starts a job or opens the single
 * confirmation box. Import takes a longer way: the chosen file is picked up by a timer that runs
 * while the page is shown, held, and imported after a confirmation.
 */
#include "ui/pages/set_scene.h"

#include "app/model/lang.h"
#include "app/model/utf8_text.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/scene_import.h"
#include "app/protocol/scene_job.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "app/show_file.h"
#include "platform/qt/scene_file.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/resources.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/framework/undo_ui.h"
#include "ui/pages/setting.h"
#include "ui/pages/show_dialogs.h"
#include "ui/pages/show_send_dialog.h"
#include "ui/widgets/button.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace {

// Its value is the scene number itself, counted from 1. The page requests it at every show and
// passes it to show_current through the binder.
constexpr ParamId ID_CURRENT_SCENE = 4979;
constexpr uint32_t IMPORT_POLL_MS = 20;
// The order is a contract: it indexes ACTION_TEXT, SceneState::actions and set_scene_action(), so
// a new action needs its text at the same position.
enum Action { RENAME, CALL, SAVE, IMPORT, EXPORT, UNDO_RECALL, ACTION_COUNT };
constexpr const char* ACTION_TEXT[ACTION_COUNT] = {"修改名称", "调用模式", "保存模式",
                                                   "导入",     "导出",     "撤销调用"};
// The show file row: open and save while no mixer is connected, open and send beside one.
enum ShowAction { SHOW_OPEN, SHOW_SAVE, SHOW_SAVE_AS, SHOW_SEND, SHOW_ACTION_COUNT };
// Source texts in the order of ShowAction; set_scene_show translates them, so a changed language
// appears the next time the page is shown.
constexpr const char* SHOW_ACTION_TEXT[SHOW_ACTION_COUNT] = {"打开文件", "保存文件", "另存为",
                                                             "发送到调音台"};

// The page owns this state, so the plain widget pointers, the timer and the bindings are used only
// while the page lives.
struct SceneState : PageState {
    QLabel* mode_label = nullptr;
    std::array<Button*, DC_MODE_COUNT> scenes{};
    std::array<Button*, ACTION_COUNT> actions{};
    std::array<Button*, SHOW_ACTION_COUNT> show_actions{};
    QLabel* show_label = nullptr;
    RadioGroup* group = nullptr;
    QTimer import_poll;
    ParamBinder binder;
    int import_scene = 0; // the scene chosen when Import was pressed
    // The radio group is released together with the state that holds it.
    ~SceneState() override { radio_group_delete(group); }
};

// A QPointer turns null when the page is destroyed, so late callbacks that go through state() find
// nullptr instead of a dangling page.
QPointer<PageObj> g_page;
// Doubles as the "a box is open" flag. Being a QPointer, it also clears when the box is destroyed
// without an answer, so later boxes are not blocked.
QPointer<QWidget> g_confirm_box;

SceneState* state() {
    return g_page ? page_state<SceneState>(g_page) : nullptr;
}

QString qtr(const char* source) {
    return QString::fromUtf8(tr(source));
}

// The translated text is the format string itself, so every translation must keep exactly one %d.
// With n = 3, "保存场景%d" becomes "保存场景3".
QString format(const char* source, int n) {
    return QString::asprintf(tr(source), n);
}

void toast(const char* text, uint16_t color, uint32_t ms) {
    toast_show(tr(text), color, ms);
}

// Finds the checked button's position in the array and returns it counted from 1, so scenes[4]
// gives 5. The result 0 means that no scene is checked.
int selected_scene(SceneState* s) {
    QWidget* w = radio_group_selected(s->group);
    for (int n = 1; n <= DC_MODE_COUNT; ++n)
        if (s->scenes[size_t(n - 1)] == w) return n;
    return 0;
}

void show_current(SceneState* s, uint16_t value) {
    s->mode_label->setText(format("当前模式: %d", value));
    // A value outside 1..DC_MODE_COUNT leaves the checked button as it was; without the test, 0
    // would index before the array.
    if (value >= 1 && value <= DC_MODE_COUNT) radio_group_select(s->group, s->scenes[size_t(value - 1)]);
}

// A box with the two buttons; OK runs `ok`, CANCEL `cancel`. Only one box at a time.
void confirm_box(const QString& text, std::function<void()> ok, std::function<void()> cancel = nullptr) {
    // Named copies, because labels holds only plain pointers and the texts must live through the
    // msgbox_create call. The nullptr ends the list.
    const std::string yes = tr("确认"), no = tr("取消");
    const char* const labels[] = {yes.c_str(), no.c_str(), nullptr};
    g_confirm_box = msgbox_create(
        page_root(), text.toUtf8().constData(), labels,
        [ok, cancel](QWidget* box, QWidget* button, int) {
            // Compared before the box is closed, while its buttons can still be looked up.
            // Whatever is not the first button counts as cancel.
            const bool confirmed = button == msgbox_button(box, 0);
            msgbox_close(box);
            // Cleared before the callbacks run, so that they may open a box themselves;
            // scene_confirm returns early while this is set.
            g_confirm_box = nullptr;
            if (confirmed && ok) ok();
            if (!confirmed && cancel) cancel();
        },
        0);
}

// The scene number is captured when the entry opens, so checking another button meanwhile does not
// redirect the new name. The page is passed along so that set_scene_hide can cancel an entry left
// open.
void rename(SceneState* s, int n) {
    if (scene_job_busy()) return scene_job_busy_toast();
    Button* b = s->scenes[size_t(n - 1)];
    text_entry_open(
        [n](QWidget* target, uint16_t, uint8_t, void*, const char* text) {
            // One less than DC_NAME_LEN leaves room for the terminating zero. The button below
            // gets this fitted name too, so it shows what was stored, not what was typed.
            const std::string name = utf8_fit_copy(text, DC_NAME_LEN - 1);
            mode_name_set(n, name.c_str());
            static_cast<Button*>(target)->setText(QString::fromStdString(name));
        },
        nullptr, b, 0, 0, g_page.data(), mode_name_get(n));
}

// Completion callback of scene_job_export: the finished text goes on to the file dialog, whose
// outcome comes back in the lambda.
void export_done(const std::string& text) {
    scene_file_save(text, [](SceneSaveOutcome o) {
        // Success only once the file is on disk; a cancelled dialog wrote nothing and says nothing.
        if (o == SceneSaveOutcome::Written) toast("导出成功!", COLOR565_GREEN, 2000);
        if (o == SceneSaveOutcome::Failed) toast("导出失败!", COLOR565_RED, 2000);
    });
}

void on_action(int action) {
    SceneState* s = state();
    if (!s) return;
    if (action == UNDO_RECALL) return undo_ui_undo_recall(); // concerns no chosen scene
    const int n = selected_scene(s);
    // Everything below indexes arrays with n - 1 or names the scene to a job, so it needs a
    // checked scene.
    if (n == 0) return toast("请选择一个场景模式!", COLOR565_YELLOW, 1500);
    switch (action) {
    case RENAME:
        return rename(s, n);
    case CALL:
    case SAVE:
        // nullptr, because this page has nothing to do once the job has started; other callers of
        // scene_confirm may pass a follow-up.
        return scene_confirm(action == CALL, n, nullptr);
    case IMPORT:
        if (scene_job_busy()) return scene_job_busy_toast();
        // The file arrives later through import_poll, when another button may be checked, so the
        // target is fixed now.
        s->import_scene = n;
        (void)scene_import_text_take(); // an older file chosen earlier is not imported now
        // The line above discards a file not yet picked up, this one a file already held for
        // confirmation. Only the file chosen next can then be offered.
        scene_import_drop();
        return scene_file_open();
    case EXPORT:
        // No confirmation here: an export reads the scene and overwrites nothing on the mixer.
        scene_job_export(n, export_done);
        return;
    }
}

// A file chosen with Import arrives here (also after the page was left and shown again): it is
// checked at once, then kept until no other scene job runs, and imported only once the operator
// confirms the scene it overwrites.
void import_poll() {
    SceneState* s = state();
    if (!s) return;
    // Checked on every tick, before the early returns, so the button follows the recall snapshot
    // even while a box is open.
    s->actions[UNDO_RECALL]->setEnabled(!snapshot_recall_path().empty());
    // While a box waits for its answer, a new file is not taken; it stays where it is until a
    // later tick.
    if (g_confirm_box) return;
    if (std::optional<SceneDiskRead> file = scene_import_text_take())
        scene_import_hold(s->import_scene, *file);
    if (!scene_import_offer_ready()) return;
    // The target comes from the held import, not from the checked button, so the question names
    // the scene that will be overwritten.
    const int n = scene_import_held();
    // Translations must keep %d before %s, since asprintf takes the arguments in this order.
    const QString text = QString::asprintf(tr("导入到场景%d (%s). 是否继续?"), n, mode_name_get(n));
    // A job started meanwhile (the panel's call) refuses the OK; the file is then offered again.
    confirm_box(
        text, [] { scene_import_confirm(); }, [] { scene_import_drop(); });
}

void on_show_action(int action) {
    switch (action) {
    case SHOW_OPEN:
        return show_ui_open();
    case SHOW_SAVE:
        return show_ui_save();
    case SHOW_SAVE_AS:
        return show_ui_save_as();
    case SHOW_SEND:
        return show_send_dialog_open();
    }
}

// Runs at every show of the page and whenever the show file code reports a change. It does nothing
// before the page exists.
void show_row_refresh() {
    SceneState* s = state();
    if (!s) return;
    // An address of 0 stands for no connected mixer.
    const bool mixer = device_ip != 0;
    const bool open = show_where() != ShowWhere::None;
    s->show_actions[SHOW_SAVE]->setVisible(!mixer);
    s->show_actions[SHOW_SAVE_AS]->setVisible(!mixer);
    // Sending needs both a mixer and an open file. With a mixer but no file, Open is the only
    // button left in the row.
    s->show_actions[SHOW_SEND]->setVisible(mixer && open);
    s->show_label->setVisible(open);
    // The name is put in by replace() and not by asprintf, so a percent sign in a file name is
    // plain text.
    s->show_label->setText(
        QString::fromUtf8(tr("演出文件: %s")).replace("%s", QString::fromStdString(show_ui_file_label())));
}

Button* white_button(QWidget* parent, int w, int h) {
    Button* b = button_create(parent);
    ui_flex_add(b);
    ui_set_size(b, w, h);
    return b;
}

// Builds the widgets once, without button texts; set_scene_show fills those in. The state is
// handed to the page first, and s stays valid because the page keeps it alive.
void set_scene_create(PageObj* page, uint16_t) {
    auto st = std::make_unique<SceneState>();
    SceneState* s = st.get();
    page->set_state(std::move(st));
    g_page = page;
    ui_flex(page, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    auto* col = ui_obj_create(page);
    ui_set_size(col, UI_PCT(80), UI_PCT(74));
    ui_flex(col, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Center, 16);

    s->mode_label = new QLabel(col);
    s->mode_label->setStyleSheet("color: white;");
    ui_flex_add(s->mode_label);
    s->mode_label->hide(); // the page shows the current scene by its checked button

    for (int r = 0; r < 3; ++r) {
        auto* row = ui_obj_create(col);
        ui_set_size(row, UI_PCT(100), 120);
        ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
        for (int c = 0; c < 6; ++c) {
            // Scenes are numbered row by row from 1: r = 2, c = 3 gives 2 * 6 + 3 + 1 = 16.
            const int n = r * 6 + c + 1;
            auto* cell = ui_obj_create(row);
            ui_set_size(cell, -1, 120);
            ui_set_grow(cell, 1);
            ui_flex(cell, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
            // The grid has 18 cells. Those past the last scene stay as empty fillers, so the
            // buttons of the last row keep the width of the rows above.
            if (n > DC_MODE_COUNT) {
                cell->setAttribute(Qt::WA_TransparentForMouseEvents);
                continue;
            }
            Button* b = white_button(cell, UI_PCT(100), -1);
            ui_set_grow(b, 1);
            b->setCheckable(true);
            b->setColors(ui_color(0x4A49), palette_main(PALETTE_BLUE));
            s->scenes[size_t(n - 1)] = b;
            auto* num = new QLabel(QString::number(n), cell);
            num->setStyleSheet("color: white; background: transparent;");
            ui_flex_add(num);
        }
    }
    // The group takes a plain array of QWidget pointers, so the buttons are copied over; the loops
    // above must have created all of them by now.
    QWidget* members[DC_MODE_COUNT];
    for (int n = 0; n < DC_MODE_COUNT; ++n) members[n] = s->scenes[size_t(n)];
    s->group = radio_group_create(members, DC_MODE_COUNT);

    auto* bar = ui_obj_create(col);
    ui_set_size(bar, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(bar, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 16);
    // Six buttons and their gaps in the width of the scenes grid (848 px).
    for (int a = 0; a < ACTION_COUNT; ++a) {
        Button* b = white_button(bar, 128, 52);
        // The action number is captured by value, as a changes with the loop. With b as context
        // the connection ends with the button.
        QObject::connect(b, &Button::clicked, b, [a] { on_action(a); });
        s->actions[size_t(a)] = b;
    }

    // Below the scenes column, not in it: the column keeps its size and the row its own room.
    auto* show_bar = ui_obj_create(page);
    ui_set_size(show_bar, UI_PCT(80), UI_SIZE_CONTENT);
    ui_flex(show_bar, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, 16);
    s->show_label = new QLabel(show_bar);
    s->show_label->setTextFormat(Qt::PlainText); // a file name is the operator's text
    s->show_label->setStyleSheet("color: white; background: transparent;");
    ui_flex_add(s->show_label);
    for (int a = 0; a < SHOW_ACTION_COUNT; ++a) {
        Button* b = white_button(show_bar, 140, 52);
        QObject::connect(b, &Button::clicked, b, [a] { on_show_action(a); });
        s->show_actions[size_t(a)] = b;
    }

    // Capturing the plain s is fine, since the binder is a member of s and cannot outlive it.
    s->binder.bind(ID_CURRENT_SCENE, [s](uint16_t v) { show_current(s, v); });
    s->import_poll.setInterval(IMPORT_POLL_MS);
    // Only connected here; set_scene_show starts the timer and set_scene_hide stops it.
    QObject::connect(&s->import_poll, &QTimer::timeout, import_poll);
}

void set_scene_show(PageObj* page) {
    SceneState* s = page_state<SceneState>(page);
    if (!s) return;
    // The answer comes back through set_scene_param, which hands it to the binder.
    dc_request(ID_CURRENT_SCENE);
    s->binder.refresh();
    // Names may have changed while the page was hidden, so they are read again at every show.
    for (int n = 1; n <= DC_MODE_COUNT; ++n)
        s->scenes[size_t(n - 1)]->setText(QString::fromUtf8(mode_name_get(n)));
    for (int a = 0; a < ACTION_COUNT; ++a) s->actions[size_t(a)]->setText(qtr(ACTION_TEXT[a]));
    for (int a = 0; a < SHOW_ACTION_COUNT; ++a) s->show_actions[size_t(a)]->setText(qtr(SHOW_ACTION_TEXT[a]));
    show_row_refresh();
    s->actions[UNDO_RECALL]->setEnabled(!snapshot_recall_path().empty());
    // Starting a running QTimer would restart its interval, so it is left alone when the page is
    // shown twice in a row.
    if (!s->import_poll.isActive()) s->import_poll.start();
}

// With the timer stopped, a file chosen before leaving waits until the page is shown again. The
// name entry is closed because it belongs to a button of this page.
void set_scene_hide(PageObj* page) {
    if (SceneState* s = page_state<SceneState>(page)) s->import_poll.stop();
    text_entry_cancel_for(page);
}

void set_scene_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (SceneState* s = page_state<SceneState>(page)) s->binder.on_param(id, value);
}

void set_scene_mode_name(PageObj* page, uint8_t n, const char* name) {
    SceneState* s = page_state<SceneState>(page);
    // n counts from 1; other numbers are ignored, as they have no button.
    if (s && n >= 1 && n <= DC_MODE_COUNT) s->scenes[size_t(n - 1)]->setText(QString::fromUtf8(name));
}

const PageInfo set_scene_page_info = {
    .id = PAGE_SET_SCENE,
    .name = "set_scene",
    .create = set_scene_create,
    .on_hide = set_scene_hide,
    .on_show = set_scene_show,
    .on_param = set_scene_param,
    .on_mode_name = set_scene_mode_name,
};
PAGE_REGISTER(set_scene_page_info);

// Row 0 of the settings menu is this page.
const OpenName scenes_open_name = {"scenes", -1, -1, [](int) { setting_page_open(0); }};
OPEN_NAME_REGISTER(scenes_open_name);

} // namespace

// Shared by the Call and Save buttons and by the core through its hook. With a box already open
// the request is dropped silently, without the busy toast.
void scene_confirm(bool call, int scene, std::function<void()> confirmed) {
    if (g_confirm_box) return; // one box at a time; the open one is still waiting for an answer
    if (scene_job_busy()) return scene_job_busy_toast();
    const QString text = format(call ? "调用场景%d. 是否继续?" : "保存场景%d. 是否继续?", scene);
    confirm_box(text, [call, scene, confirmed] {
        // Starting can still fail here, because another job may have begun while the box was open;
        // `confirmed` is then not called.
        const bool started = call ? scene_job_call(scene) : scene_job_save(scene);
        if (started && confirmed) confirmed();
    });
}

void set_scene_install_hooks() {
    UiHooks& h = ui_hooks();
    h.scene_confirm = scene_confirm;
    h.busy_show = [](const std::string& text, uint16_t color) { busy_overlay_show(text.c_str(), color); };
    h.busy_hide = [] { busy_overlay_hide(); };
    h.toast_blocking = [](const std::string& text, uint16_t color, uint32_t ms) {
        toast_show(text.c_str(), color, ms, nullptr, true);
    };
    // Opening or saving a show file changes the row outside this page's own handlers, so the
    // refresh is registered as a callback.
    show_ui_set_changed(show_row_refresh);
}

QWidget* set_scene_button(int scene) {
    SceneState* s = state();
    return s && scene >= 1 && scene <= DC_MODE_COUNT ? s->scenes[size_t(scene - 1)] : nullptr;
}

QWidget* set_scene_action(int i) {
    SceneState* s = state();
    return s && i >= 0 && i < ACTION_COUNT ? s->actions[size_t(i)] : nullptr;
}

QWidget* set_scene_show_action(int i) {
    SceneState* s = state();
    return s && i >= 0 && i < SHOW_ACTION_COUNT ? s->show_actions[size_t(i)] : nullptr;
}

QWidget* set_scene_show_label() {
    SceneState* s = state();
    return s ? s->show_label : nullptr;
}

// Gives nullptr again as soon as the box has been answered.
QWidget* set_scene_confirm_box() {
    return g_confirm_box;
}
