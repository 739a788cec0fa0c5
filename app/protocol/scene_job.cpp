#include "app/protocol/scene_job.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/base/config.h"
#include "app/model/lang.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/scene_import.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"

namespace {

constexpr uint16_t GREEN = 0x07E0;
constexpr uint16_t RED = 0xF800;
constexpr uint16_t YELLOW = 0xFFE0;
constexpr uint16_t WHITE = 0xFFFF;

// Steps of a transfer, in order; a call or save has none.
enum class Step : uint8_t { Values, Texts, Name, Finish };

struct Job {
    SceneJobKind kind = SceneJobKind::None;
    uint8_t scene = 0;
    Step step = Step::Values;
    uint16_t start = 0; // values: first index of the request in flight
    uint8_t count = 0;  // values: its count
    uint8_t text = 0;   // texts: the text in flight
    uint32_t started = 0, last_progress = 0, last_send = 0;
    bool overlay = false;
    SceneExportDone done;
};

Job g_job;
bool g_hide_pending = false;
uint32_t g_hide_at = 0;

std::string format(const char* source, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, tr(source), n);
    return buf;
}

void toast(const std::string& text, uint16_t color, uint32_t ms) {
    ui_hook_call(ui_hooks().toast, text, color, ms);
}

void overlay_show(const std::string& text, uint16_t color) {
    g_hide_pending = false;
    ui_hook_call(ui_hooks().busy_show, text, color);
}

void overlay_hide() {
    g_hide_pending = false;
    ui_hook_call(ui_hooks().busy_hide);
}

// dst is a zeroed 32-byte slot: at most 31 bytes keep its terminator.
void copy_name(char (&dst)[32], const std::string& src) {
    std::memcpy(dst, src.data(), std::min(src.size(), sizeof dst - 1));
}

bool exporting() {
    return g_job.kind == SceneJobKind::Export;
}

// The request of the current step, first sent or sent again.
void send_request(uint32_t now) {
    const uint8_t s = g_job.scene;
    switch (g_job.step) {
    case Step::Values:
        exporting() ? scene_read_values(s, g_job.start, g_job.count)
                    : scene_write_values(s, g_job.start, g_job.count);
        break;
    case Step::Texts:
        exporting() ? scene_read_text(s, g_job.text) : scene_write_text(s, g_job.text);
        break;
    case Step::Name:
        exporting() ? scene_read_name(s) : scene_write_name(s);
        break;
    case Step::Finish:
        scene_write_finish(s);
        break;
    }
    g_job.last_send = now;
}

bool answered() {
    const SceneXfer& x = scene_xfer();
    switch (g_job.step) {
    case Step::Values:
        return exporting() ? x.values_ready : x.values_acked;
    case Step::Texts:
        return exporting() ? x.text_ready : x.text_acked;
    case Step::Name:
        return exporting() ? x.name_ready : x.name_acked;
    case Step::Finish:
        return x.finish_acked;
    }
    return false;
}

// Answers still on their way after the job are not awaited by anyone.
void end_job() {
    g_job = Job{};
    scene_xfer().pending_cmd = 0;
}

void transfer_failed() {
    toast(exporting() ? "导出失败!" : "导入失败!", RED, 2000);
    overlay_hide();
    end_job();
}

void transfer_done() {
    overlay_hide();
    if (exporting()) {
        const SceneXfer& x = scene_xfer();
        SceneContent c;
        std::copy(std::begin(x.values), std::end(x.values), c.values.begin());
        for (size_t i = 0; i < SCENE_TEXT_COUNT; ++i) c.texts[i] = x.texts[i];
        c.name = x.name;
        SceneExportDone done = std::move(g_job.done);
        const int scene = g_job.scene;
        end_job();
        // The file is not written yet: whoever writes it reports the export's success.
        if (done) done(scene_file_build(c, scene, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL));
        return;
    }
    toast("导入成功!", GREEN, 2000);
    end_job();
    dc_request_mode_names(); // the scene's name is the mode name
}

// One answer moves the transfer on. The value chunks keep the mixer's own sequence: after the
// chunk at d the next starts at m = min(d + 60, 5941) with the count m - d, ending when m = d,
// so the wire sees (0,60) … (5880,60), (5940,60), (5941,1).
void advance(uint32_t now) {
    g_job.last_progress = now;
    switch (g_job.step) {
    case Step::Values: {
        const uint16_t d = g_job.start;
        const uint16_t m = std::min<uint16_t>(d + SCENE_XFER_CHUNK, PARAM_COUNT);
        if (m == d) {
            g_job.step = Step::Texts;
            g_job.text = 0;
        } else {
            g_job.start = m;
            g_job.count = uint8_t(m - d);
        }
        break;
    }
    case Step::Texts:
        if (++g_job.text == SCENE_TEXT_COUNT) g_job.step = Step::Name;
        break;
    case Step::Name:
        if (exporting()) return transfer_done();
        g_job.step = Step::Finish;
        break;
    case Step::Finish:
        return transfer_done();
    }
    send_request(now);
}

void transfer_poll(uint32_t now) {
    if (answered()) return advance(now);
    if (now - g_job.last_progress > SCENE_XFER_STALL_MS) return transfer_failed();
    const uint32_t resend = g_job.step == Step::Finish ? SCENE_FINISH_RESEND_MS : SCENE_XFER_RESEND_MS;
    if (now - g_job.last_send > resend) send_request(now);
}

void shot_poll(uint32_t now) {
    const bool call = g_job.kind == SceneJobKind::Call;
    if (call ? scene_call_done() : scene_save_done()) {
        toast(tr(call ? "调用成功!" : "保存成功!"), GREEN, 1000);
        // With a snapshot of the mix before it, the operator gets a few seconds to take the recall back.
        if (call && !snapshot_recall_path().empty())
            ui_hook_call(ui_hooks().recall_undo_offer, SCENE_UNDO_OFFER_MS);
        overlay_hide();
        return end_job();
    }
    const uint32_t elapsed = now - g_job.started;
    if (elapsed >= SCENE_SHOT_LIMIT_MS) {
        const std::string text = tr(call ? "调用失败!" : "保存失败!");
        toast(text, RED, 1000);
        overlay_show(text, RED);
        g_hide_pending = true;
        g_hide_at = now + SCENE_SHOT_LINGER_MS;
        return end_job();
    }
    if (elapsed >= SCENE_SHOT_OVERLAY_MS && !g_job.overlay) {
        g_job.overlay = true;
        overlay_show(format(call ? "调用模式%d..." : "保存到模式%d...", g_job.scene), WHITE);
    }
}

// A call or save of the panel may still be waiting for the mixer outside any job.
bool refuse(int scene) {
    if (scene < 1 || scene > DC_MODE_COUNT) return true;
    if (!scene_job_busy()) return false;
    scene_job_busy_toast();
    return true;
}

void begin(SceneJobKind kind, int scene) {
    g_job = Job{};
    g_job.kind = kind;
    g_job.scene = uint8_t(scene);
    g_job.started = g_job.last_progress = tick_ms();
    g_hide_pending = false;
}

void begin_transfer(SceneJobKind kind, int scene, const char* overlay_text) {
    begin(kind, scene);
    g_job.step = Step::Values;
    g_job.start = 0;
    g_job.count = SCENE_XFER_CHUNK;
    overlay_show(format(overlay_text, scene), WHITE);
    g_job.overlay = true;
    send_request(g_job.started);
}

} // namespace

bool scene_job_busy() {
    return g_job.kind != SceneJobKind::None || scene_call_pending_get() != 0 || scene_save_pending_get() != 0;
}

SceneJobKind scene_job_kind() {
    return g_job.kind;
}

int scene_job_scene() {
    return g_job.scene;
}

void scene_job_busy_toast() {
    toast(tr("场景操作进行中, 请稍候!"), YELLOW, 1500);
}

bool scene_job_call(int scene) {
    if (refuse(scene)) return false;
    snapshot_take(SnapshotAction::Recall, scene);
    begin(SceneJobKind::Call, scene);
    scene_call(scene);
    return true;
}

bool scene_job_save(int scene) {
    if (refuse(scene)) return false;
    begin(SceneJobKind::Save, scene);
    scene_save(scene);
    return true;
}

bool scene_job_export(int scene, SceneExportDone done) {
    if (refuse(scene)) return false;
    scene_xfer() = SceneXfer{};
    begin_transfer(SceneJobKind::Export, scene, "从场景%d导出...");
    g_job.done = std::move(done);
    return true;
}

bool scene_job_import(int scene, const SceneContent& content) {
    if (refuse(scene)) return false;
    snapshot_take(SnapshotAction::Import, scene);
    SceneXfer& x = scene_xfer();
    x = SceneXfer{};
    std::copy(content.values.begin(), content.values.end(), x.values);
    // Texts and the name go to the mixer as at most 31 bytes, as the file reader left them.
    for (size_t i = 0; i < SCENE_TEXT_COUNT; ++i) copy_name(x.texts[i], content.texts[i]);
    copy_name(x.name, content.name);
    begin_transfer(SceneJobKind::Import, scene, "导入到场景%d...");
    return true;
}

SceneFileInfo scene_import_prepare(const SceneDiskRead& file, SceneContent* out) {
    SceneFileInfo info;
    if (file.status == SceneDiskStatus::TooLarge)
        info = {SceneFileError::TooLarge, "the file is larger than 1 MiB", 0};
    else if (file.status != SceneDiskStatus::Ok)
        // A file that vanished or could not be read is an import that failed, not a silent no-op.
        info = {SceneFileError::Unreadable, "the file could not be read", 0};
    else
        info = scene_file_parse(file.text, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL, out);
    if (info.error == SceneFileError::None) return info;
    const bool bad_file = info.error == SceneFileError::TooLarge || info.error == SceneFileError::NotJson;
    ui_hook_call(ui_hooks().toast_blocking, std::string(tr(scene_file_error_text(info.error))), RED,
                 uint32_t(bad_file ? 1500 : 2000));
    return info;
}

void scene_job_poll(uint32_t now) {
    if (g_hide_pending && int32_t(now - g_hide_at) >= 0) overlay_hide();
    switch (g_job.kind) {
    case SceneJobKind::None:
        return;
    case SceneJobKind::Call:
    case SceneJobKind::Save:
        return shot_poll(now);
    case SceneJobKind::Export:
    case SceneJobKind::Import:
        return transfer_poll(now);
    }
}

void scene_job_reset() {
    g_job = Job{};
    g_hide_pending = false;
    scene_import_drop();
}
