// The operator's journal: every value (and strip name) the operator changes, as steps that undo
// and redo walk back and forth. Only writes that pass through dc_set / dc_set_silent and
// strip_name_set are recorded; values the mixer reports are never steps.
//
// A step is one dc_set (with every id its propagation stored), a run of writes to the same id
// less than UNDO_COALESCE_MS apart (a fader drag, an encoder turn), or everything between
// undo_group_begin and undo_group_end (an EQ reset, a channel copy, a rename). Undo writes the
// "before" values through the datacenter's send queue; an id whose value is no longer the one the
// step left (changed at the mixer or by another console since) is left alone and counted as
// skipped. Only settings (param_is_setting) are journalled. Main thread only; time comes from
// tick_ms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/model/param_ids.h"

inline constexpr uint32_t UNDO_COALESCE_MS = 1000;
// Memory bound: the oldest steps go first when either limit is passed. 500 steps of a single
// value each, or a few dozen channel copies, is well under a megabyte.
inline constexpr size_t UNDO_MAX_STEPS = 500;
inline constexpr size_t UNDO_MAX_ENTRIES = 100000;

// --- recording (the datacenter calls these) ---
// Brackets one operator write of id; nested calls join the outer write.
void undo_write_begin(ParamId id);
void undo_write_end();
// A stored value; recorded only inside a write or a group, never while undo itself writes.
void undo_note_value(ParamId id, uint16_t before, uint16_t after);
// A strip name set by the operator (strip 0..63); outside a group it is a step of its own.
void undo_note_name(int strip, const std::string& before, const std::string& after);

// --- explicit multi-value steps ---
// label: source text for tr, shown in the toast; strip: the strip it concerns (0..63) or -1.
// Groups nest; the outermost label wins.
void undo_group_begin(const char* label, int strip = -1);
void undo_group_end();
class UndoGroup {
public:
    explicit UndoGroup(const char* label, int strip = -1) { undo_group_begin(label, strip); }
    ~UndoGroup() { undo_group_end(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;
};

// --- undo / redo ---
struct UndoResult {
    bool done = false; // a step was taken (false: nothing to undo / redo)
    std::string what;  // the strip and the parameter (or the action) of the step, translated
    int written = 0;   // values and names written back
    int skipped = 0;   // ids left alone because the mixer changed them since
};
UndoResult undo_undo();
UndoResult undo_redo();
bool undo_can_undo();
bool undo_can_redo();
size_t undo_step_count();
size_t undo_redo_count();
size_t undo_entry_count(); // values and names held by both stacks

// Forgets every step (a new mixer, tests). The journal also forgets itself when the link's
// mixer address (device_ip) is no longer the one its steps were recorded against.
void undo_clear();
void undo_reset();
