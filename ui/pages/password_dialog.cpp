/*
 * Asks for the current password and twice for the new one, checks the entries and starts the
 * change. The box is built on the first open and afterwards only hidden and shown, and its fields
 * are emptied both on opening and on closing, so no entry is carried over. Typing goes through the
 * shared text entry, opened with the dialog's address so that closing can cancel it. The change
 * button is off while a request is under way, and the hook installed at the end turns it on again.
 */
#include "ui/pages/password_dialog.h"

#include "app/model/lang.h"
#include "app/model/secret_rules.h"
#include "app/protocol/device_actions.h"
#include "app/protocol/ui_hooks.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/overlay_panel.h"

#include <QLabel>
#include <QPointer>

#include <array>

namespace {

// The order is fixed: change_pressed reads the fields by index as current, new and confirmation.
constexpr const char* FIELD_LABELS[3] = {"当前密码:", "新密码:", "确认密码:"};

// The cover also tells whether the dialog is built. The plain pointers belong to widgets inside it
// and are not cleared when it is deleted, so code must test the cover before using them.
struct PasswordDialog {
    QPointer<UiBox> cover;
    std::array<EntryField*, 3> fields{};
    Button* change = nullptr;
    Button* cancel = nullptr;
};
PasswordDialog g_dialog;

void fault_toast(PasswordFault f) {
    toast_show(tr(password_fault_text(f)), COLOR565_RED, 3000, nullptr, true);
}

void edit_field(EntryField* field) {
    // The callback captures nothing; it gets the field back as target, which is why the cast in it
    // holds. A refused text leaves the field's former value. The entry starts empty and does not
    // show what the field holds.
    text_entry_open(
        [](QWidget* target, uint16_t, uint8_t, void*, const char* text) {
            // Checked when committed: a pasted text never passed the typing limit.
            if (PasswordFault f = password_entry_check(text); f != PasswordFault::None) return fault_toast(f);
            static_cast<EntryField*>(target)->setValue(text);
        },
        nullptr, field, 0, TEXT_ENTRY_SECRET | TEXT_ENTRY_ALLOW_EMPTY, &g_dialog, "");
}

void change_pressed() {
    const auto& f = g_dialog.fields;
    // A fault ends the attempt with a toast before anything is started, and the entries stay for
    // correction.
    const PasswordFault fault = password_change_check(f[0]->value(), f[1]->value(), f[2]->value());
    if (fault != PasswordFault::None) return fault_toast(fault);
    // One change at a time: the button stays off until the mixer answers or the wait times out.
    if (password_change_start(f[0]->value(), f[1]->value())) g_dialog.change->setEnabled(false);
}

void build(QWidget* parent) {
    g_dialog.cover = overlay_cover_create(parent);
    UiBox* box = overlay_box_create(g_dialog.cover, 16);
    overlay_label(box, QString::fromUtf8(tr("修改密码")));
    for (int i = 0; i < 3; ++i) {
        UiBox* row = overlay_row_create(box, 8);
        ui_set_size(row, UI_PCT(100), UI_SIZE_CONTENT);
        overlay_label(row, QString::fromUtf8(tr(FIELD_LABELS[i])), 200);
        auto* field = new EntryField(row, true);
        ui_flex_add(field);
        ui_set_grow(field, 1);
        QObject::connect(field, &EntryField::clicked, field, [field] { edit_field(field); });
        g_dialog.fields[size_t(i)] = field;
    }
    UiBox* buttons = overlay_row_create(box, 16);
    ui_set_size(buttons, UI_PCT(100), UI_SIZE_CONTENT);
    g_dialog.change = overlay_button(buttons, QString::fromUtf8(tr("修改密码")), 0, 48);
    g_dialog.cancel = overlay_button(buttons, QString::fromUtf8(tr("取消")), 0, 48);
    QObject::connect(g_dialog.change, &Button::clicked, g_dialog.change, change_pressed);
    QObject::connect(g_dialog.cancel, &Button::clicked, g_dialog.cancel, password_dialog_close);
}

} // namespace

void password_dialog_open(QWidget* parent) {
    // The parent counts only when the box has to be built; while the cover lives, a later call's
    // parent is ignored.
    if (!g_dialog.cover) build(parent ? parent : ui_top_layer());
    for (EntryField* f : g_dialog.fields) f->clearValue();
    // The dialog can be closed and opened again during a wait, so the button follows the request's
    // state and is not simply turned on.
    g_dialog.change->setEnabled(!password_change_waiting());
    g_dialog.cover->show();
    g_dialog.cover->raise();
}

void password_dialog_close() {
    if (!g_dialog.cover) return;
    // The text entry is cancelled before the fields are emptied, so it cannot commit a text into a
    // closed dialog.
    text_entry_cancel_for(&g_dialog);
    for (EntryField* f : g_dialog.fields) f->clearValue();
    g_dialog.cover->hide();
}

bool password_dialog_visible() {
    return g_dialog.cover && g_dialog.cover->isVisible();
}

void password_dialog_install_hooks() {
    ui_hooks().password_dialog_close = password_dialog_close;
    ui_hooks().password_change_ended = [] {
        // The change can end when the box is gone, and then there is no button to turn on.
        if (g_dialog.cover) g_dialog.change->setEnabled(true);
    };
}

QWidget* password_dialog_field(int i) {
    return g_dialog.cover && i >= 0 && i < 3 ? g_dialog.fields[size_t(i)] : nullptr;
}

QWidget* password_dialog_change_button() {
    return g_dialog.cover ? g_dialog.change : nullptr;
}

QWidget* password_dialog_cancel_button() {
    return g_dialog.cover ? g_dialog.cancel : nullptr;
}
