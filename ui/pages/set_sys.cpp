/*
 * Shows the system settings: the mixer's name and firmware, the console's version, and buttons for
 * the password, lock and factory reset overlays. Each time the page is shown it queries the mixer,
 * and the answers come back through two setters installed as hooks, so set_sys_install_hooks has
 * to run first. Editing the name only sends a request; the field changes when the mixer answers.
 * The named entries at the end open this page first and then the overlay above it.
 */
#include "ui/pages/set_sys.h"

#include "app/app_core.h"
#include "app/model/lang.h"
#include "app/protocol/device_actions.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/ui_hooks.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/factory_reset_dialog.h"
#include "ui/pages/lock_screen.h"
#include "ui/pages/password_dialog.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/overlay_panel.h"

#include <QLabel>
#include <QPointer>

#include <array>

namespace {

// The name and firmware widgets wait for the mixer's answers; the other texts are set once when
// the page is created.
struct SysState : PageState {
    EntryField* name = nullptr;
    Button* password = nullptr;
    Button* lock = nullptr;
    Button* reset = nullptr;
    QLabel* ui_version = nullptr;
    QLabel* firmware = nullptr;
};

QPointer<PageObj> g_page;

SysState* state() {
    return g_page ? page_state<SysState>(g_page) : nullptr;
}

// The fixed label width of 160 lines up the controls of all rows. The caller adds its controls to
// the returned box.
UiBox* row(QWidget* col, const char* label) {
    UiBox* r = ui_obj_create(col);
    ui_set_size(r, UI_PCT(100), UI_SIZE_CONTENT);
    ui_flex(r, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    ui_set_pad(r, 4);
    overlay_label(r, QString::fromUtf8(tr(label)), 160);
    return r;
}

// Opens the text entry with the name now shown as its starting text. The page is passed along so
// that set_sys_hide can cancel it.
void edit_name() {
    SysState* s = state();
    if (!s) return;
    text_entry_open(
        [](QWidget*, uint16_t, uint8_t, void*, const char* text) {
            // The field keeps showing the mixer's name: the answer (or the re-read after a refusal)
            // brings the name the mixer really took.
            if (!device_name_change(text)) toast_show(tr("名称不能超过32个字符."), 0xF800, 1500);
        },
        nullptr, s->name, 0, 0, g_page.data(), s->name->value().c_str());
}

void set_sys_create(PageObj* page, uint16_t) {
    auto st = std::make_unique<SysState>();
    SysState* s = st.get();
    page->set_state(std::move(st));
    // Set before the widgets are built; state() and the overlay buttons reach the page through it.
    g_page = page;
    ui_flex(page, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);
    UiBox* col = ui_obj_create(page);
    ui_set_size(col, UI_PCT(50), UI_SIZE_CONTENT);
    ui_set_pad(col, 12);
    ui_flex(col, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);

    UiBox* r = row(col, "设备名称:");
    s->name = new EntryField(r);
    ui_flex_add(s->name);
    ui_set_grow(s->name, 1);
    QObject::connect(s->name, &EntryField::clicked, s->name, edit_name);

    r = row(col, "锁定:");
    s->password = overlay_button(r, QString::fromUtf8(tr("修改密码...")), 140, 44);
    s->lock = overlay_button(r, QString::fromUtf8(tr("锁定")), 140, 44);
    // g_page is read at the click, not when connecting, so the dialog gets the page as it is then.
    QObject::connect(s->password, &Button::clicked, s->password, [] { password_dialog_open(g_page); });
    QObject::connect(s->lock, &Button::clicked, s->lock, [] { lock_screen_show(true); });

    r = row(col, "恢复出厂设置:");
    s->reset = overlay_button(r, QString::fromUtf8(tr("重置")), 140, 44);
    QObject::connect(s->reset, &Button::clicked, s->reset, factory_reset_dialog_open);

    s->ui_version = overlay_label(row(col, "UI版本:"), QString::fromStdString(app_version_string()));
    // Empty until system_page_set_firmware delivers the mixer's version, unlike the console's own
    // version, which is known at once.
    s->firmware = overlay_label(row(col, "固件版本:"), QString());
}

// Overlays left over from an earlier visit are closed, so the page starts uncovered. Code that
// wants an overlay on this page must therefore show the page first.
void set_sys_show(PageObj*) {
    password_dialog_close();
    factory_reset_dialog_close();
    // Asked at every show, so answers that came before the page existed, and were dropped, are
    // fetched again.
    text_query_system();
}

void set_sys_hide(PageObj* page) {
    text_entry_cancel_for(page);
}

const PageInfo set_sys_page_info = {
    .id = PAGE_SET_SYS,
    .name = "set_sys",
    .create = set_sys_create,
    .on_hide = set_sys_hide,
    .on_show = set_sys_show,
};
PAGE_REGISTER(set_sys_page_info);

// The overlays have no page of their own; they open over the system page they belong to.
const OpenName system_open_name = {"system", -1, -1, [](int) { setting_page_open(5); }};
OPEN_NAME_REGISTER(system_open_name);
// The order matters: set_sys_show closes the password dialog, so opening the dialog before the
// page would lose it. Row 5 is the system page in the settings menu.
const OpenName password_open_name = {"password", -1, -1, [](int) {
                                         setting_page_open(5);
                                         password_dialog_open(g_page);
                                     }};
OPEN_NAME_REGISTER(password_open_name);
const OpenName lock_open_name = {"lock", -1, -1, [](int) {
                                     setting_page_open(5);
                                     lock_screen_show(true);
                                 }};
OPEN_NAME_REGISTER(lock_open_name);
// Page first, then dialog, for the same reason as with the password: set_sys_show closes this one
// too.
const OpenName reset_open_name = {"factory-reset", -1, -1, [](int) {
                                      setting_page_open(5);
                                      factory_reset_dialog_open();
                                  }};
OPEN_NAME_REGISTER(reset_open_name);

} // namespace

// Called for the mixer's answers; without a page the name is simply dropped.
void system_page_set_device_name(const std::string& name) {
    if (SysState* s = state()) s->name->setValue(name);
}

void system_page_set_firmware(const std::string& version) {
    if (SysState* s = state()) s->firmware->setText(QString::fromStdString(version));
}

// Also installs the hooks of the three overlays, so one call covers the whole system page.
void set_sys_install_hooks() {
    ui_hooks().system_page_set_device_name = system_page_set_device_name;
    ui_hooks().system_page_set_firmware = system_page_set_firmware;
    password_dialog_install_hooks();
    lock_screen_install_hooks();
    factory_reset_dialog_install_hooks();
}

QWidget* set_sys_part(int i) {
    SysState* s = state();
    if (!s) return nullptr;
    // The array order is the numbering that callers use; a new part belongs at the end, with the
    // size and the range check below raised together.
    const std::array<QWidget*, 6> parts = {s->name,  s->password,   s->lock,
                                           s->reset, s->ui_version, s->firmware};
    return i >= 0 && i < 6 ? parts[size_t(i)] : nullptr;
}
