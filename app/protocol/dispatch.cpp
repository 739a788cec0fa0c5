#include "app/protocol/dispatch.h"

#include <algorithm>
#include <cstring>

#include "app/base/call_if_set.h"
#include "app/base/config.h"
#include "app/base/log.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/device_actions.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_state.h"
#include "app/protocol/link_stats.h"
#include "app/protocol/scene_job.h"
#include "app/protocol/show_send.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"

namespace {

constexpr uint32_t PASS_PERIOD_MS = 20;
constexpr uint32_t STRIP_NAME_REFRESH_MS = 100;
constexpr ParamId ID_CURRENT_SCENE = 4979;
constexpr ParamId ID_HEADPHONE_VOLUME = 4853;

struct DispatchState {
    ByteRing rx_ring{RX_RING_SIZE, false};
    uint8_t rx_frame[RX_FRAME_SIZE] = {};
    uint32_t last_pass_tick = 0;
    bool lock_state_prev = false;
    bool strip_name_changed[64] = {};
    bool strip_refresh_pending = false;
    uint32_t strip_refresh_due = 0;
};

DispatchState* g_state = new DispatchState;
SceneXfer* g_xfer = new SceneXfer;
DispatchEnv g_env;

bool home_page_exists() {
    const auto& hook = ui_hooks().home_page_exists;
    return hook ? hook() : true;
}

// A frame as the dispatcher reads it: payload bytes past the end read as 0, so a short frame can
// never make a handler read outside the frame buffer.
struct Rx {
    const uint8_t* data;
    size_t total;
    size_t payload_size() const { return total > FRAME_OVERHEAD ? total - FRAME_OVERHEAD : 0; }
    uint8_t p(size_t i) const { return i < payload_size() ? data[3 + i] : 0; }
    uint16_t p16(size_t i) const { return static_cast<uint16_t>(p(i) << 8 | p(i + 1)); }
    const uint8_t* payload() const { return data + 3; }
    size_t pair_count() const { return total >= 9 ? (total - FRAME_OVERHEAD) / 4 : 0; }
    ParamId pair_id(size_t k) const { return p16(4 * k); }
    uint16_t pair_value(size_t k) const { return p16(4 * k + 2); }
};

// Copies at most `max` bytes of a received text and always terminates it.
void copy_text(char* dst, size_t dst_size, const uint8_t* src, size_t len) {
    len = std::min(len, dst_size - 1);
    std::memcpy(dst, src, len);
    dst[len] = '\0';
}

void lock_state_changed(bool locked) {
    if (locked && !g_state->lock_state_prev) {
        ui_hook_call(ui_hooks().lock_screen_show);
    } else if (!locked && g_state->lock_state_prev) {
        ui_hook_call(ui_hooks().lock_screen_close);
        call_if_set(g_env.panel_refresh);
        call_if_set(g_env.panel_faders_refresh);
    }
    g_state->lock_state_prev = locked;
}

// A scene recalled at the mixer changes nearly everything: forget what was queued and read again.
void scene_changed_at_mixer() {
    dc_clear_pending();
    dc_request_params();
    dc_request_mode_names();
}

void check_device_identity(uint16_t type, uint8_t model) {
    if (type == cfg::DEVICE_TYPE && model == cfg::DEVICE_MODEL) return;
    // Not our mixer: shut the link down for good so no frame reaches a device that may read it
    // differently.
    no_reconnect = true;
    heartbeat_enabled = false;
    no_online_lock = true;
    device_ip = 0;
    link_type = LINK_DISABLED;
    ui_hook_call(ui_hooks().incompatible_device);
}

// --- one handler per command ---

void on_hello(const Rx& f) {
    check_device_identity(f.p16(1), f.p(3));
}

void on_scene_call(const Rx& f) {
    int n = f.p(0);
    if (n != 0 && n == scene_call_pending_get() && dc_scene_call_answered(n))
        log_printf("call scene %d success!\n", n);
}

void on_write_ack(const Rx& f) {
    for (size_t k = 0; k < f.pair_count(); ++k) {
        const ParamId id = f.pair_id(k);
        // A write of ours that overtook another console's change: shown like that change was.
        if (id <= DC_LAST_ID && dc_ack_write(id, f.pair_value(k))) announce_pair(id, f.pair_value(k), true);
    }
}

// Names: "payload from offset 1", at most 31 bytes, whatever the frame claims.
size_t name_length(const Rx& f) {
    return f.total < 6 ? 0 : std::min<size_t>(f.total, 37) - 6;
}

void on_mode_name(const Rx& f) {
    int n = f.p(0);
    if (n < 1 || n > DC_MODE_COUNT) return;
    dc_mode_name_received(n, reinterpret_cast<const char*>(f.payload() + 1), name_length(f));
    ui_hook_call(ui_hooks().notify_mode_name, n, std::string(mode_name_get(n)));
}

void on_param_values(const Rx& f) {
    link_alive = true;
    last_rx_tick = tick_ms();
    static const uint8_t serial_ping[] = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
    if (link_type == LINK_SERIAL && f.total == sizeof serial_ping &&
        std::memcmp(f.data, serial_ping, sizeof serial_ping) == 0) {
        // The mixer reads id 0 from us to see that the console is there: id 0 has value 0.
        static const uint8_t zero_pair[] = {0, 0, 0, 0};
        frame_send(CMD_PARAM_READ, zero_pair, sizeof zero_pair);
        return;
    }
    announce_pairs(f.data, f.total, false);
    if (!dc_send_any() && scene_call_pending_get() == 0 && scene_save_pending_get() == 0) link_wakeup();
}

void on_mode_name_set_ack(const Rx& f) {
    int n = f.p(0);
    if (n >= 1 && n <= 32) dc_mode_name_set_acked(n);
}

void on_scene_saved(const Rx&) {
    dc_scene_save_answered();
    log_line("save scene success!");
}

void on_param_report(const Rx& f) {
    link_send(f.data, f.total); // the echo is the acknowledgement
    announce_pairs(f.data, f.total, true);
}

void on_media_report(const Rx& f) {
    call_if_set(g_env.media_frame, f.data, f.total);
}

void on_strip_name(const Rx& f) {
    int n = f.p(0);
    if (n > 63) return;
    dc_strip_name_received(n, reinterpret_cast<const char*>(f.payload() + 1), name_length(f));
    g_state->strip_name_changed[n] = true;
    if (!g_state->strip_refresh_pending) {
        g_state->strip_refresh_pending = true;
        g_state->strip_refresh_due = tick_ms() + STRIP_NAME_REFRESH_MS;
    }
}

void on_strip_name_set_ack(const Rx& f) {
    if (f.p(0) <= 95) dc_strip_name_set_acked(f.p(0));
}

void on_wifi_list(const Rx& f) {
    ui_hook_call(ui_hooks().wifi_list, f.payload() + 1, f.payload_size() - 1, static_cast<int>(f.p(0)));
}

// Text answers are used as C strings: the frame is copied and the first CRC byte becomes the NUL.
void with_text(const Rx& f, void (*apply)(const char*)) {
    char text[RX_FRAME_SIZE];
    size_t n = f.payload_size();
    std::memcpy(text, f.payload(), n);
    text[n] = '\0';
    apply(text);
}
void on_text_answer(const Rx& f) {
    with_text(f, text_answer);
}
void on_text_set_answer(const Rx& f) {
    with_text(f, text_set_answer);
}

void on_status_bytes(const Rx&) {}

// The answer to the scene request in flight (command and scene), not a late or stray one.
bool xfer_answers(const Rx& f) {
    return g_xfer->pending_cmd != 0 && f.data[2] == g_xfer->pending_cmd && f.p(0) == g_xfer->pending_scene;
}

// Only a whole chunk counts: the start and count asked, and every value of an id up to 5940 in the
// frame. A short answer would leave zeros in the file, which an import later writes to the mixer;
// it is ignored and the request goes out again.
void on_scene_values(const Rx& f) {
    SceneXfer& x = *g_xfer;
    if (!xfer_answers(f) || f.p16(2) != x.pending_read_start || f.p(1) != x.pending_read_count) return;
    const uint32_t start = x.pending_read_start;
    const size_t wanted =
        start > DC_LAST_ID ? 0 : std::min<size_t>(x.pending_read_count, PARAM_COUNT - start);
    if ((f.payload_size() - 4) / 2 < wanted) return;
    for (size_t k = 0; k < wanted; ++k) x.values[start + k] = f.p16(4 + 2 * k);
    x.values_ready = true;
}

void on_scene_values_ack(const Rx& f) {
    if (xfer_answers(f) && f.p16(2) == g_xfer->pending_write_start && f.p(1) == g_xfer->pending_write_count)
        g_xfer->values_acked = true;
}

void on_scene_finish(const Rx& f) {
    if (xfer_answers(f)) g_xfer->finish_acked = true;
}

void on_scene_text(const Rx& f) {
    SceneXfer& x = *g_xfer;
    uint8_t i = f.p(1);
    if (!xfer_answers(f) || i > 63 || i != x.pending_read_text) return;
    copy_text(x.texts[i], sizeof x.texts[i], f.payload() + 2, std::min<size_t>(f.total - 7, 31));
    x.text_ready = true;
}

void on_scene_text_ack(const Rx& f) {
    if (xfer_answers(f) && f.p(1) == g_xfer->pending_write_text) g_xfer->text_acked = true;
}

void on_panel_event(const Rx& f) {
    link_send(f.data, f.total);
    for (size_t k = 0; k < f.pair_count(); ++k) {
        uint16_t control = f.pair_id(k), value = f.pair_value(k);
        if (control == 1)
            call_if_set(g_env.panel_key, value);
        else if (control >= 2 && control <= 52)
            call_if_set(g_env.panel_control, static_cast<uint16_t>(control - 2), value);
        else if (control >= 53 && control <= 103)
            call_if_set(g_env.panel_encoder, static_cast<uint16_t>(control - 53),
                        static_cast<int16_t>(value));
    }
}

void on_panel_leds_ack(const Rx& f) {
    for (size_t k = 0; k < f.pair_count(); ++k) {
        uint16_t id = f.pair_id(k);
        if (id >= 104 && id - 104 <= 50) call_if_set(g_env.panel_fader_ack, id - 104, f.pair_value(k));
    }
}

void on_scene_name(const Rx& f) {
    if (!xfer_answers(f)) return;
    copy_text(g_xfer->name, sizeof g_xfer->name, f.payload() + 1, std::min<size_t>(f.payload_size() - 1, 31));
    g_xfer->name_ready = true;
}

void on_scene_name_ack(const Rx& f) {
    if (xfer_answers(f)) g_xfer->name_acked = true;
}

// Every command the console acts on, with the smallest frame that carries what the handler reads.
// Shorter frames and codes not listed are ignored.
struct Handler {
    uint8_t cmd;
    uint8_t min_total;
    void (*handle)(const Rx&);
};
constexpr Handler HANDLERS[] = {
    {CMD_HELLO, 10, on_hello},
    {CMD_SCENE_CALL, 6, on_scene_call},
    {CMD_PARAM_WRITE, 9, on_write_ack},
    {CMD_MODE_NAME_GET, 6, on_mode_name},
    {CMD_PARAM_READ, 5, on_param_values},
    {CMD_MODE_NAME_SET, 6, on_mode_name_set_ack},
    {CMD_SCENE_SAVE, 5, on_scene_saved},
    {CMD_PARAM_REPORT, 5, on_param_report},
    {CMD_MEDIA_REPORT, 5, on_media_report},
    {CMD_STRIP_NAME_GET, 6, on_strip_name},
    {CMD_STRIP_NAME_SET, 6, on_strip_name_set_ack},
    {CMD_WIFI_LIST, 6, on_wifi_list},
    {CMD_TEXT_GET, 5, on_text_answer},
    {CMD_TEXT_SET, 5, on_text_set_answer},
    {CMD_STATUS_BYTES, 5, on_status_bytes},
    {CMD_SCENE_VALUES_GET, 9, on_scene_values},
    {CMD_SCENE_VALUES_SET, 9, on_scene_values_ack},
    {CMD_SCENE_FINISH, 6, on_scene_finish},
    {CMD_SCENE_TEXT_GET, 7, on_scene_text},
    {CMD_SCENE_TEXT_SET, 7, on_scene_text_ack},
    {CMD_PANEL_EVENT, 5, on_panel_event},
    {CMD_PANEL_LEDS, 9, on_panel_leds_ack},
    {CMD_SCENE_NAME_GET, 6, on_scene_name},
    {CMD_SCENE_NAME_SET, 6, on_scene_name_ack},
};

void strip_name_refresh_poll(uint32_t now) {
    if (!g_state->strip_refresh_pending || static_cast<int32_t>(now - g_state->strip_refresh_due) < 0) return;
    g_state->strip_refresh_pending = false;
    for (int n = 0; n < 64; ++n) {
        if (!g_state->strip_name_changed[n]) continue;
        g_state->strip_name_changed[n] = false;
        ui_hook_call(ui_hooks().notify_name, n, std::string(strip_name_get(n)));
    }
}

void extract_all(bool scan, uint32_t now) {
    FrameErrors errors;
    int size;
    while ((size = frame_extract(g_state->rx_ring, g_state->rx_frame, sizeof g_state->rx_frame, scan,
                                 &errors)) > 0) {
        link_stats_frame_received(g_state->rx_frame, static_cast<size_t>(size), now);
        dc_heard(now);
        dispatch_frame(g_state->rx_frame, static_cast<size_t>(size));
    }
    link_stats_frame_errors(errors.crc, errors.framing);
}

// Scene-transfer requests share their framing: [scene][fields…]; the request sent is the one whose
// answer is awaited.
void xfer_send(uint8_t cmd, const uint8_t* payload, size_t n) {
    g_xfer->pending_cmd = cmd;
    frame_send(cmd, payload, n);
}

} // namespace

DispatchEnv& dispatch_env() {
    return g_env;
}

SceneXfer& scene_xfer() {
    return *g_xfer;
}

void dispatch_frame(const uint8_t* frame, size_t total) {
    if (!frame || total < FRAME_OVERHEAD || total > RX_FRAME_SIZE) return;
    Rx f{frame, total};
    uint8_t cmd = frame[2];
    if ((cmd == CMD_PARAM_REPORT || cmd == CMD_PARAM_READ) && total >= 9)
        for (size_t k = 0; k < f.pair_count(); ++k)
            if (f.pair_id(k) <= DC_LAST_ID)
                (cmd == CMD_PARAM_REPORT ? dc_report_value : dc_receive_value)(f.pair_id(k), f.pair_value(k));
    for (const Handler& h : HANDLERS) {
        if (h.cmd != cmd) continue;
        if (total >= h.min_total) h.handle(f);
        return;
    }
}

void announce_pairs(const uint8_t* frame, size_t total, bool report) {
    if (!home_page_exists() || total < 9) return;
    Rx f{frame, total};
    for (size_t k = 0; k < f.pair_count(); ++k) announce_pair(f.pair_id(k), f.pair_value(k), report);
}

void announce_pair(ParamId id, uint16_t v, bool report) {
    if (!home_page_exists()) return;
    if (id == DC_LAST_ID) dc_complete_set(true);
    if (is_meter_param(id)) return;
    if (id == DC_LOCK_ID) lock_state_changed(v != 0);
    if (id > DC_LAST_ID) return;
    if (report && id == ID_CURRENT_SCENE) scene_changed_at_mixer();
    if (report && id == ID_HEADPHONE_VOLUME && dc_complete_get())
        ui_hook_call(ui_hooks().headphone_popup_show, v);
    // What the console holds: a value a pending local write kept out is not shown either.
    ui_hook_call(report ? ui_hooks().notify_param_report : ui_hooks().notify_param, id, dc_get(id));
    // The motor faders follow what the mixer says, as the screen does.
    if (report && panel_takeover) call_if_set(g_env.panel_fader_report, id, v);
}

void link_poll() {
    uint32_t now = tick_ms();
    if (link_receive(g_state->rx_ring) > 0) {
        extract_all(false, now);
        // A frame hidden behind a partial or damaged one: look past it without losing bytes.
        if (g_state->rx_ring.count() > 0) extract_all(true, now);
    }
    dc_check_completion();
    dc_reread_poll(now);
    dc_read_pass();
    if (now - g_state->last_pass_tick >= PASS_PERIOD_MS) {
        g_state->last_pass_tick = now;
        dc_write_pass();
        call_if_set(g_env.panel_fader_pass);
        dc_scene_call_pass();
        dc_scene_save_pass();
        dc_mode_name_get_pass();
        dc_mode_name_set_pass();
        dc_strip_name_get_pass();
        dc_strip_name_set_pass();
    }
    strip_name_refresh_poll(now);
    scene_job_poll(now);
    show_send_poll(now);
    device_actions_poll(now);
    text_cmd_poll(now);
    call_if_set(g_env.panel_poll);
    call_if_set(g_env.media_poll);
    link_stats_poll(now);
}

void hello_send() {
    static const uint8_t zero = 0;
    frame_send(CMD_HELLO, &zero, 1);
}

void scene_read_values(uint8_t scene, uint16_t start, uint8_t count) {
    g_xfer->pending_scene = scene;
    g_xfer->pending_read_start = start;
    g_xfer->pending_read_count = count;
    g_xfer->values_ready = false;
    const uint8_t p[] = {scene, count, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)};
    xfer_send(CMD_SCENE_VALUES_GET, p, sizeof p);
}

void scene_read_text(uint8_t scene, uint8_t i) {
    g_xfer->pending_scene = scene;
    g_xfer->pending_read_text = i;
    g_xfer->text_ready = false;
    const uint8_t p[] = {scene, i};
    xfer_send(CMD_SCENE_TEXT_GET, p, sizeof p);
}

void scene_read_name(uint8_t scene) {
    g_xfer->pending_scene = scene;
    g_xfer->name_ready = false;
    xfer_send(CMD_SCENE_NAME_GET, &scene, 1);
}

void scene_write_values(uint8_t scene, uint16_t start, uint8_t count) {
    g_xfer->pending_scene = scene;
    g_xfer->pending_write_start = start;
    g_xfer->values_acked = false;
    // At most 124 values fit one frame; a larger count is cut so the frame stays whole.
    count = static_cast<uint8_t>(std::min<size_t>(count, (FRAME_MAX_PAYLOAD - 4) / 2));
    g_xfer->pending_write_count = count;
    uint8_t p[FRAME_MAX_PAYLOAD];
    p[0] = scene;
    p[1] = count;
    p[2] = static_cast<uint8_t>(start >> 8);
    p[3] = static_cast<uint8_t>(start);
    for (size_t k = 0; k < count; ++k) {
        uint32_t i = start + k;
        uint16_t v = i <= DC_LAST_ID ? g_xfer->values[i] : 0;
        p[4 + 2 * k] = static_cast<uint8_t>(v >> 8);
        p[5 + 2 * k] = static_cast<uint8_t>(v);
    }
    xfer_send(CMD_SCENE_VALUES_SET, p, 4 + 2 * static_cast<size_t>(count));
}

void scene_write_text(uint8_t scene, uint8_t i) {
    if (i >= 64) return;
    g_xfer->pending_scene = scene;
    g_xfer->pending_write_text = i;
    g_xfer->text_acked = false;
    uint8_t p[2 + 32];
    size_t len = strnlen(g_xfer->texts[i], 31);
    p[0] = scene;
    p[1] = i;
    std::memcpy(p + 2, g_xfer->texts[i], len);
    xfer_send(CMD_SCENE_TEXT_SET, p, 2 + len);
}

void scene_write_name(uint8_t scene) {
    g_xfer->pending_scene = scene;
    g_xfer->name_acked = false;
    uint8_t p[1 + 32];
    size_t len = strnlen(g_xfer->name, 31);
    p[0] = scene;
    std::memcpy(p + 1, g_xfer->name, len);
    xfer_send(CMD_SCENE_NAME_SET, p, 1 + len);
}

void scene_write_finish(uint8_t scene) {
    g_xfer->pending_scene = scene;
    g_xfer->finish_acked = false;
    xfer_send(CMD_SCENE_FINISH, &scene, 1);
}

void dispatch_reset() {
    *g_state = DispatchState{};
    link_stats_reset(tick_ms());
    *g_xfer = SceneXfer{};
    g_env = DispatchEnv{};
    scene_job_reset();
    show_send_reset();
    device_actions_reset();
}
