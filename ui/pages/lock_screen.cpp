/*
 * Covers the display with a password prompt that either locks the mixer or unlocks it. The cover
 * is built on the first show and afterwards only hidden and shown again. Tapping the field opens
 * the text entry, whose accepted text lands in the field; the action button sends that text to the
 * mixer but does not itself take the cover down. All functions share one global record, whose
 * address also tags the text entry so that it can be cancelled.
 */
#include "ui/pages/lock_screen.h"

#include "app/model/lang.h"
#include "app/model/secret_rules.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/ui_hooks.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/overlay_panel.h"

#include <QPointer>

namespace {

// The three raw pointers are widgets built inside cover, so they may be used only while the
// guarded cover pointer is non-null.
struct LockScreen {
    QPointer<UiBox> cover;
    EntryField* field = nullptr;
    Button* action = nullptr;
    Button* cancel = nullptr; // hidden in unlock mode (the mixer reported itself locked)
};
LockScreen g_lock;

void edit_field() {
    text_entry_open(
        [](QWidget*, uint16_t, uint8_t, void*, const char* text) {
            // The field holds what the mixer can take: a pasted text is checked here too.
            if (PasswordFault f = lock_entry_check(text); f != PasswordFault::None)
                return (void)toast_show(tr(password_fault_text(f)), 0xF800, 3000, nullptr, true);
            g_lock.field->setValue(text);
        },
        nullptr, g_lock.field, 0, TEXT_ENTRY_SECRET | TEXT_ENTRY_ALLOW_EMPTY, &g_lock, "");
}

// The visibility of CANCEL doubles as the mode flag, so no separate variable has to be kept in
// step with what is on screen.
void action_pressed() {
    // Locking while CANCEL is offered, unlocking otherwise; the new state comes back as 5291.
    text_set_lock(password_wire(g_lock.field->value()).c_str(), g_lock.cancel->isVisible());
}

void build() {
    g_lock.cover = overlay_cover_create(ui_top_layer());
    ui_flex(g_lock.cover, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 16);
    UiBox* row = overlay_row_create(g_lock.cover, 8);
    overlay_label(row, QString::fromUtf8(tr("密码:")));
    g_lock.field = new EntryField(row, true);
    g_lock.field->setFixedWidth(272);
    ui_flex_add(g_lock.field);
    QObject::connect(g_lock.field, &EntryField::clicked, g_lock.field, edit_field);
    UiBox* buttons = overlay_row_create(g_lock.cover, 24);
    ui_set_pad(buttons, 8);
    g_lock.action = overlay_button(buttons, QString(), 160, 48);
    g_lock.cancel = overlay_button(buttons, QString::fromUtf8(tr("取消")), 160, 48);
    QObject::connect(g_lock.action, &Button::clicked, g_lock.action, action_pressed);
    QObject::connect(g_lock.cancel, &Button::clicked, g_lock.cancel, [] {
        g_lock.cover->hide();
        g_lock.field->clearValue();
    });
}

} // namespace

void lock_screen_show(bool lock_mode) {
    if (!g_lock.cover) build();
    // An entry left open from an earlier showing could still write its text into the field, so it
    // is cancelled before the field is cleared.
    text_entry_cancel_for(&g_lock);
    g_lock.field->clearValue();
    g_lock.cancel->setVisible(lock_mode);
    g_lock.action->setText(QString::fromUtf8(tr(lock_mode ? "锁定" : "解锁")));
    g_lock.cover->show();
    g_lock.cover->raise();
}

void lock_screen_close() {
    if (!g_lock.cover) return;
    text_entry_cancel_for(&g_lock);
    g_lock.field->clearValue();
    g_lock.cover->hide();
}

bool lock_screen_visible() {
    return g_lock.cover && g_lock.cover->isVisible();
}

void lock_screen_install_hooks() {
    // The mixer's own report comes in here and gets unlock mode, the one without CANCEL.
    ui_hooks().lock_screen_show = [] { lock_screen_show(false); };
    ui_hooks().lock_screen_close = lock_screen_close;
}

QWidget* lock_screen_field() {
    return g_lock.cover ? g_lock.field : nullptr;
}
QWidget* lock_screen_action() {
    return g_lock.cover ? g_lock.action : nullptr;
}
QWidget* lock_screen_cancel() {
    return g_lock.cover ? g_lock.cancel : nullptr;
}
