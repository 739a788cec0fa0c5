#include "app/console/shortcuts.h"

#include "app/app_core.h"
#include "app/model/param_attr.h"
#include "app/model/param_ids.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "platform/qt/window.h"
#include "ui/framework/undo_ui.h"
#include "ui/pages/show_dialogs.h"

#include <array>

namespace {

bool position_has_strip(int pos) {
    uint8_t kind = 0, index = 0;
    return pos >= 0 && pos < PANEL_POSITIONS && panel_position_strip(pos, &kind, &index);
}

// The selected strip is the one whose channel page is shown, as the panel's select lights have
// it: touch, the panel and the keyboard all select the same strip. Selection walks the current
// layer's positions, skipping empty ones, and stops at the ends (a console's bank does not wrap
// around); the select key obeys the lock and the panel modes.
void select_step(int dir) {
    const int from = panel_selected_position();
    for (int p = from < 0 ? (dir > 0 ? 0 : PANEL_POSITIONS - 1) : from + dir; p >= 0 && p < PANEL_POSITIONS;
         p += dir) {
        if (!position_has_strip(p)) continue;
        panel_key(uint16_t(PANEL_KEY_SELECT + p));
        return;
    }
}

void on_selected(uint16_t base) {
    const int pos = panel_selected_position();
    if (pos >= 0) panel_key(uint16_t(base + pos));
}

// One step of the selected strip's fader along the fader law, under the rules a moved panel
// fader obeys (not while locked or while the panel drives the console).
void fader_step(int dir) {
    uint8_t kind = 0, index = 0;
    const int pos = panel_selected_position();
    if (pos < 0 || !panel_position_strip(pos, &kind, &index)) return;
    if (panel_screen_locked() || panel_mode == 2) return;
    param_nudge(param_id(kind, index, FIELD_FADER), dir, 0);
}

void layer(int n) {
    panel_key(uint16_t(PANEL_KEY_LAYER + n));
}

void full_screen() {
    if (ConsoleWindow* w = host_window()) w->toggle_full_screen();
}

constexpr Qt::KeyboardModifiers CTRL = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers CTRL_SHIFT = Qt::ControlModifier | Qt::ShiftModifier;

const std::array TABLE = {
    Shortcut{CTRL | Qt::Key_1, "第一层推子", "Fader layer 1", [] { layer(0); }},
    Shortcut{CTRL | Qt::Key_2, "第二层推子", "Fader layer 2", [] { layer(1); }},
    Shortcut{CTRL | Qt::Key_3, "第三层推子", "Fader layer 3", [] { layer(2); }},
    Shortcut{CTRL | Qt::Key_H, "总览", "Overview", [] { panel_key(PANEL_KEY_OVERVIEW); }},
    Shortcut{CTRL | Qt::Key_M, "媒体播放器", "Media player", [] { panel_key(PANEL_KEY_PLAYER); }},
    Shortcut{CTRL | Qt::Key_Comma, "设置", "Settings", [] { panel_key(PANEL_KEY_SETTINGS); }},
    Shortcut{CTRL | Qt::Key_Left, "选择左边的通道", "Select the strip to the left", [] { select_step(-1); }},
    Shortcut{CTRL | Qt::Key_Right, "选择右边的通道", "Select the strip to the right", [] { select_step(1); }},
    Shortcut{CTRL | Qt::Key_Up, "所选通道推子升一格", "Selected strip: fader one step up",
             [] { fader_step(1); }},
    Shortcut{CTRL | Qt::Key_Down, "所选通道推子降一格", "Selected strip: fader one step down",
             [] { fader_step(-1); }},
    Shortcut{CTRL_SHIFT | Qt::Key_M, "所选通道静音开关", "Selected strip: mute on/off",
             [] { on_selected(PANEL_KEY_ON); }},
    // Solo is C for cue: Ctrl+Shift+S is "save as" on every desktop.
    Shortcut{CTRL_SHIFT | Qt::Key_C, "所选通道监听开关", "Selected strip: solo (cue) on/off",
             [] { on_selected(PANEL_KEY_CUE); }},
    // Undo and redo act on whatever page is shown; an edit box keeps its own (typing comes first).
    Shortcut{CTRL | Qt::Key_Z, "撤销", "Undo the last change", undo_ui_undo},
    Shortcut{CTRL_SHIFT | Qt::Key_Z, "重做", "Redo", undo_ui_redo},
    Shortcut{CTRL | Qt::Key_Y, "重做", "Redo", undo_ui_redo},
    // The show file: save acts while a show is open; open works always (it starts one).
    Shortcut{CTRL | Qt::Key_S, "保存演出文件", "Save the show file", [] { show_ui_save(); }},
    Shortcut{CTRL_SHIFT | Qt::Key_S, "演出文件另存为", "Save the show file as", [] { show_ui_save_as(); }},
    Shortcut{CTRL | Qt::Key_O, "打开演出文件", "Open a show file", show_ui_open},
    Shortcut{QKeyCombination(Qt::Key_F11), "全屏开关", "Full screen on/off", full_screen},
    Shortcut{QKeyCombination(Qt::Key_F1), "快捷键一览", "This list of shortcuts", shortcut_sheet_toggle},
};

} // namespace

std::span<const Shortcut> shortcuts() {
    return TABLE;
}

bool shortcut_run(int key, Qt::KeyboardModifiers mods) {
    // The keypad's modifier does not make another key (Ctrl+Up from the number block is Ctrl+Up).
    const QKeyCombination pressed(mods & ~Qt::KeypadModifier, Qt::Key(key));
    for (const Shortcut& s : TABLE) {
        if (s.key != pressed) continue;
        s.action();
        return true;
    }
    return false;
}

void shortcut_reset() {
    if (QWidget* s = shortcut_sheet()) delete s;
}
