#include "app/protocol/undo_journal.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "app/model/lang.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/transport.h"
#include "app/protocol/undo_label.h"
#include "platform/posix/host_services.h"

namespace {

// Coalescing keys: a parameter id, or NAME_KEY + strip for a strip name.
constexpr uint32_t NAME_KEY = 0x10000;
constexpr uint32_t NO_KEY = 0xFFFFFFFF;

struct ValueEntry {
    ParamId id;
    uint16_t before, after;
};
struct NameEntry {
    int strip;
    std::string before, after;
};

struct Step {
    std::vector<ValueEntry> values; // one entry per id, in the order first stored
    std::vector<NameEntry> names;
    uint32_t key = NO_KEY;       // single writes: what the operator wrote; NO_KEY for groups
    const char* label = nullptr; // groups: source text of the action
    int strip = -1;              // groups: the strip concerned
    uint32_t last_tick = 0;
    size_t size() const { return values.size() + names.size(); }
};

struct Journal {
    std::deque<Step> undo;  // oldest first
    std::vector<Step> redo; // the step to redo next last
    size_t entries = 0;
    Step open; // the step being recorded
    // Where each id sits in open.values (-1: not in it), so that a copy of thousands of values
    // is recorded in linear time.
    std::vector<int> open_pos = std::vector<int>(PARAM_COUNT, -1);
    bool merging = false; // `open` is undo.back() taken out to be extended
    int write_depth = 0;
    int group_depth = 0;
    bool applying = false; // undo/redo is writing: nothing is recorded
    bool recorded_any = false;
    // Set by undo and redo: the next write starts a step of its own even on the same id.
    bool sealed = false;
    uint32_t address = 0;
};
Journal g;

bool recording() {
    return !g.applying && (g.write_depth > 0 || g.group_depth > 0);
}

// Steps recorded against another mixer must never be written to this one.
void check_address() {
    const uint32_t now = device_ip.load();
    if (now == g.address) return;
    undo_clear();
    g.address = now;
}

void drop_oldest_over_bounds() {
    while (!g.undo.empty() && (g.undo.size() > UNDO_MAX_STEPS || g.entries > UNDO_MAX_ENTRIES) &&
           g.undo.size() > 1) {
        g.entries -= g.undo.front().size();
        g.undo.pop_front();
    }
}

void clear_redo() {
    for (const Step& s : g.redo) g.entries -= s.size();
    g.redo.clear();
}

void start_step(uint32_t key, const char* label, int strip) {
    check_address();
    g.open = Step{};
    g.merging = false;
    const uint32_t now = tick_ms();
    // A run of writes to one id, each within the window of the one before, is one step.
    if (key != NO_KEY && !g.sealed && !g.undo.empty()) {
        Step& top = g.undo.back();
        if (top.key == key && now - top.last_tick <= UNDO_COALESCE_MS) {
            g.entries -= top.size();
            g.open = std::move(top);
            g.undo.pop_back();
            g.merging = true;
        }
    }
    g.open.key = key;
    g.open.label = label;
    g.open.strip = strip;
    for (size_t i = 0; i < g.open.values.size(); ++i) g.open_pos[g.open.values[i].id] = int(i);
}

void finish_step() {
    for (const ValueEntry& e : g.open.values) g.open_pos[e.id] = -1;
    Step s = std::move(g.open);
    g.open = Step{};
    // A drag that came back to where it started, or a value written again unchanged, is no step.
    std::erase_if(s.values, [](const ValueEntry& e) { return e.before == e.after; });
    std::erase_if(s.names, [](const NameEntry& e) { return e.before == e.after; });
    const bool changed_now = g.recorded_any;
    g.recorded_any = false;
    if (s.size() == 0) return;
    s.last_tick = tick_ms();
    if (changed_now) clear_redo();
    g.entries += s.size();
    g.undo.push_back(std::move(s));
    g.sealed = false;
    drop_oldest_over_bounds();
}

std::string describe(const Step& s) {
    if (s.label) return undo_action_label(s.label, s.strip);
    if (s.key >= NAME_KEY) return undo_action_label("名称", int(s.key - NAME_KEY));
    return undo_param_label(ParamId(s.key));
}

// Writes one side of a step: the values it had before (undo) or after (redo). An id is written
// only while it still holds the other side's value.
UndoResult apply(const Step& s, bool backwards) {
    UndoResult r;
    r.done = true;
    r.what = describe(s);
    g.applying = true;
    std::vector<ParamId> written;
    auto walk = [&](auto fn, auto& list) {
        if (backwards)
            std::for_each(list.rbegin(), list.rend(), fn);
        else
            std::for_each(list.begin(), list.end(), fn);
    };
    walk(
        [&](const ValueEntry& e) {
            const uint16_t expect = backwards ? e.after : e.before;
            if (dc_get(e.id) != expect) {
                ++r.skipped;
                return;
            }
            dc_store(e.id, backwards ? e.before : e.after);
            written.push_back(e.id);
        },
        s.values);
    walk(
        [&](const NameEntry& e) {
            const std::string& expect = backwards ? e.after : e.before;
            if (expect != strip_name_get(e.strip)) {
                ++r.skipped;
                return;
            }
            strip_name_set_notify(e.strip, (backwards ? e.before : e.after).c_str());
            ++r.written;
        },
        s.names);
    // Announced once every value is in place, so a page redraws a linked pair or a group whole.
    for (ParamId id : written) dc_notify(id);
    r.written += int(written.size());
    g.applying = false;
    return r;
}

// Takes the newest step of one stack, writes its other side and puts it on the other stack. The
// next write starts a step of its own, even on the same id.
template <typename From, typename To>
UndoResult move_step(From& from, To& to, bool backwards) {
    check_address();
    if (from.empty() || g.write_depth > 0 || g.group_depth > 0) return {};
    Step s = std::move(from.back());
    from.pop_back();
    UndoResult r = apply(s, backwards);
    to.push_back(std::move(s));
    g.sealed = true;
    return r;
}

} // namespace

void undo_write_begin(ParamId id) {
    if (g.applying) return;
    if (g.write_depth++ > 0 || g.group_depth > 0) return;
    start_step(id, nullptr, -1);
}

void undo_write_end() {
    if (g.applying || g.write_depth == 0) return;
    if (--g.write_depth > 0 || g.group_depth > 0) return;
    finish_step();
}

void undo_note_value(ParamId id, uint16_t before, uint16_t after) {
    if (!recording() || !param_is_setting(id)) return;
    int& pos = g.open_pos[id];
    if (pos >= 0) {
        g.open.values[size_t(pos)].after = after;
    } else {
        pos = int(g.open.values.size());
        g.open.values.push_back({id, before, after});
    }
    if (before != after) g.recorded_any = true;
}

void undo_note_name(int strip, const std::string& before, const std::string& after) {
    if (g.applying || strip < 0 || strip >= DC_STRIP_NAME_COUNT) return;
    const bool own_step = g.write_depth == 0 && g.group_depth == 0;
    if (own_step) start_step(NAME_KEY + uint32_t(strip), nullptr, -1);
    auto it = std::find_if(g.open.names.begin(), g.open.names.end(),
                           [strip](const NameEntry& e) { return e.strip == strip; });
    if (it != g.open.names.end())
        it->after = after;
    else
        g.open.names.push_back({strip, before, after});
    if (before != after) g.recorded_any = true;
    if (own_step) finish_step();
}

void undo_group_begin(const char* label, int strip) {
    if (g.applying) return;
    if (g.group_depth++ > 0 || g.write_depth > 0) return;
    start_step(NO_KEY, label, strip);
}

void undo_group_end() {
    if (g.applying || g.group_depth == 0) return;
    if (--g.group_depth > 0 || g.write_depth > 0) return;
    finish_step();
}

UndoResult undo_undo() {
    return move_step(g.undo, g.redo, true);
}

UndoResult undo_redo() {
    return move_step(g.redo, g.undo, false);
}

bool undo_can_undo() {
    return !g.undo.empty() && g.address == device_ip.load();
}

bool undo_can_redo() {
    return !g.redo.empty() && g.address == device_ip.load();
}

size_t undo_step_count() {
    return g.undo.size();
}

size_t undo_redo_count() {
    return g.redo.size();
}

size_t undo_entry_count() {
    return g.entries;
}

void undo_clear() {
    g.undo.clear();
    g.redo.clear();
    g.entries = 0;
}

void undo_reset() {
    g = Journal{};
    g.address = device_ip.load();
}
