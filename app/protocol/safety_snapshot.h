// Safety snapshots: before an action that changes much of the mix at once (a scene recall, a
// scene import, a factory reset, a channel copy, sending a show file to the mixer) the console
// keeps the mixer's values and strip names as an ordinary scene file (the export format), so
// the mix can be brought back. Files live in "snapshots/" beside the settings file, named by
// time and action ("20261216-204512-031-recall.scn"), written atomically; the newest
// SNAPSHOT_KEEP are kept. They are never sent anywhere.
//
// Restoring writes only the values and names that differ from what the console holds now,
// through the send queue, as one journal step; the progress counts the writes the mixer has
// acknowledged (or that were given up). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int SNAPSHOT_KEEP = 20;

enum class SnapshotAction : uint8_t { Recall, Import, Reset, Copy, Send };

// The folder of the snapshots: "snapshots" next to the settings file (nativecfg_path).
std::string snapshot_dir();
// Writes a snapshot of the console's mirror; returns its path, "" when none was written (the
// mirror is not a complete read of a mixer yet, or the disk refused). scene: the scene of a
// recall or import (1..16, stored as the file's scene number), else 0.
std::string snapshot_take(SnapshotAction action, int scene = 0);
// Snapshot files, newest first.
std::vector<std::string> snapshot_list();
// The snapshot taken before the last scene recall, while it may still be restored ("" if none).
const std::string& snapshot_recall_path();

// --- restore ---
enum class RestoreStart : uint8_t {
    Started,
    Waiting,    // the console is still reading the mixer: the restore starts once it is done
    NoSnapshot, // no file, or the file is not a readable scene file of this mixer
    Busy,       // a restore or a scene job is running
};
RestoreStart snapshot_restore_start(const std::string& path);
// Undo of the last recall: the snapshot taken before it.
RestoreStart snapshot_undo_recall();
struct RestoreProgress {
    bool active = false; // waiting or writing
    bool waiting = false;
    int total = 0;         // values and names written
    int done = 0;          // of them acknowledged or given up
    int given_up = 0;      // once finished: writes the mixer never acknowledged
    bool finished = false; // the last restore has ended (until the next one starts)
};
// Advances a waiting restore and counts the acknowledgements (the progress bar's timer).
RestoreProgress snapshot_restore_poll();

// The link reached a mixer with this name and address: when it is not the one the snapshots and
// the journal belong to, both are cleared. The identity is kept in the snapshot folder, so a
// restart with the same mixer keeps them.
void snapshot_mixer_seen(const std::string& name, uint32_t address);
// The operator renames the mixer: the next name seen at the same address is the same mixer.
void snapshot_mixer_rename_expected();

// Forgets the in-memory state (restore, last recall); files stay.
void snapshot_reset();
