/*
 * Asks the operator for file names and answers, passes them to the show code and reports the
 * result as a toast. Opening first settles unsaved edits through one prompt, then a chooser picks
 * the path. Saving uses the known path, or the chooser when there is none. The steps are chained
 * by callbacks because prompt and chooser may return before the operator has answered. A cancelled
 * chooser or a failed save ends the chain, so the action waiting behind it does not run.
 */
#include "ui/pages/show_dialogs.h"

#include "app/base/config.h"
#include "app/model/lang.h"
#include "app/show_file.h"
#include "platform/qt/scene_file.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/page.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>

namespace {

ShowFileChooser g_chooser;
std::function<void()> g_changed;
QPointer<QWidget> g_prompt;

void changed() {
    if (g_changed) g_changed();
}

// open() returns at once; the path arrives later through fileSelected, which a cancelled dialog
// does not emit.
void system_chooser(bool save, std::function<void(const std::string&)> chosen) {
    QFileDialog* d = scene_file_dialog(save);
    if (!show_path().empty()) d->selectFile(QString::fromStdString(show_path()));
    QObject::connect(d, &QFileDialog::fileSelected, d, [chosen](const QString& path) {
        if (!path.isEmpty()) chosen(path.toStdString());
    });
    d->open();
}

void choose(bool save, std::function<void(const std::string&)> chosen) {
    (g_chooser ? g_chooser : system_chooser)(save, std::move(chosen));
}

void toast(const QString& text, uint16_t color, uint32_t ms) {
    toast_show(text.toUtf8().constData(), color, ms);
}

// Replaces the text %s instead of running a printf format, so a percent sign in arg, as in
// 50%.scn, leaves here unchanged.
QString fmt(const char* source, const std::string& arg) {
    return QString::fromUtf8(tr(source)).replace(QStringLiteral("%s"), QString::fromStdString(arg));
}

bool save_to(const std::string& path) {
    std::string error;
    const bool ok = show_save_as(path, &error);
    // A failure stays on the screen until read; success is a short note.
    if (ok)
        toast(fmt("文件已保存: %s", show_file_name()), COLOR565_GREEN, 1500);
    else
        toast_show(fmt("保存文件失败! %s", error).toUtf8().constData(), COLOR565_RED, 4000, nullptr, true);
    // Runs after a failure too, so the listener must not take it as proof of a save.
    changed();
    return ok;
}

void open_chosen(const std::string& path) {
    const SceneFileInfo info = show_open(path);
    if (info.error != SceneFileError::None) {
        // The operator's message and the technician's line, as torvika-tool scene check gives it.
        const QString why = QString::fromUtf8(tr(scene_file_error_text(info.error))) + "\n" +
                            QString::fromStdString(info.detail);
        toast_show(fmt("无法打开文件: %s", why.toStdString()).toUtf8().constData(), COLOR565_RED, 4000,
                   nullptr, true);
    }
    changed();
}

} // namespace

void show_ui_set_chooser(ShowFileChooser chooser) {
    g_chooser = std::move(chooser);
}

void show_ui_set_changed(std::function<void()> changed) {
    g_changed = std::move(changed);
}

void show_ui_open() {
    show_ui_settle([] { choose(false, open_chosen); });
}

void show_ui_save_as(std::function<void()> saved) {
    if (show_where() == ShowWhere::None) return;
    choose(true, [saved](const std::string& path) {
        if (save_to(path) && saved) saved();
    });
}

void show_ui_save(std::function<void()> saved) {
    if (show_where() == ShowWhere::None) return;
    if (show_path().empty()) return show_ui_save_as(std::move(saved));
    if (save_to(show_path()) && saved) saved();
}

void show_ui_settle(std::function<void()> then) {
    if (!show_modified()) return then();
    // The then of this second request is dropped; the first question keeps its own.
    if (g_prompt) return; // already asking
    const std::string save = tr("保存"), discard = tr("不保存"), cancel = tr("取消");
    // Bare pointers into the three strings above, which must outlive the msgbox_create call.
    const char* const labels[] = {save.c_str(), discard.c_str(), cancel.c_str(), nullptr};
    const QString text = fmt("%s 有未保存的修改. 是否保存?", show_ui_file_label());
    g_prompt = msgbox_create(
        page_root(), text.toUtf8().constData(), labels,
        [then](QWidget* box, QWidget* button, int) {
            // Worked out while the box still exists. A button other than the first two counts as
            // 2, cancel, which runs nothing.
            const int choice = button == msgbox_button(box, 0) ? 0 : button == msgbox_button(box, 1) ? 1 : 2;
            msgbox_close(box);
            // Cleared before the answer is carried out, so that a follow-up may ask again.
            g_prompt = nullptr;
            if (choice == 0) show_ui_save(then); // a failed or cancelled save goes no further
            if (choice == 1) then();
        },
        0);
}

QString show_ui_window_title() {
    const QString product = QString::fromUtf8(cfg::PRODUCT_NAME);
    if (show_where() == ShowWhere::None) return product;
    return QString::fromStdString(show_ui_file_label()) + QStringLiteral("[*] - ") + product;
}

std::string show_ui_file_label() {
    if (show_where() == ShowWhere::None) return "";
    return show_path().empty() ? tr("未命名") : show_file_name();
}

QWidget* show_ui_prompt() {
    return g_prompt;
}
