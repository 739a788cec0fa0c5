// The parameter id space and the optional table of symbolic id names used by the write trace.
#pragma once

#include <cstddef>
#include <cstdint>

// Index of one mirrored mixer value (0..PARAM_COUNT-1).
using ParamId = uint16_t;

inline constexpr ParamId PARAM_COUNT = 5941;
// What param_id returns for an owner/field combination without a parameter. Callers also treat
// 0xFFFF as "no parameter".
inline constexpr ParamId PARAM_UNDEF = 5293;
inline constexpr ParamId PARAM_NONE = 0xFFFF;

// Whether the id is a setting of the mixer, which a console may write back (a show sent, an undo,
// a snapshot restored). Not settings: the live meter words (2..52, 2854..2879), the online lock
// the console polls (1), the factory reset trigger (55), the current scene number (4979), the
// panel mode's mirror (5140) and the device's status words (5279..5292: the player's holder and
// claim, the device lock). Writing one back would act at the mixer or overwrite what it reports.
bool param_is_setting(ParamId id);

// Live stereo-link bit words: bit k links inputs (buses) 2k and 2k+1.
inline constexpr ParamId PARAM_INPUT_LINKS = 5118;
inline constexpr ParamId PARAM_BUS_LINKS = 5119;

// A name table is only accepted with exactly this many entries, the last one being ID_NAMES_LAST.
inline constexpr size_t ID_NAMES_COUNT = 4990;
inline constexpr const char* ID_NAMES_LAST = "ID_M0_END";

// Reads a C header holding `typedef enum { NAME, NAME, ... }` and makes its enumerators the names
// of ids 0, 1, ... Replaces any earlier table. An unreadable file prints "Error reading file\n" on
// stderr; an unreadable file or a list that is not exactly ID_NAMES_COUNT names ending in
// ID_NAMES_LAST leaves the table empty.
void id_names_load(const char* path);
// The same on text already in memory (need not be NUL-terminated).
void id_names_load_text(const char* text, size_t len);
// Empties the table (tests; start-up state).
void id_names_reset();
// Number of names held: 0 or ID_NAMES_COUNT.
size_t id_names_count();

// The enumerator name of the id, or "ID_UNDEF" when the table has no entry for it.
// Never null; the text stays valid until the next load or reset.
const char* param_name(ParamId id);
