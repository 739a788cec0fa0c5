// The show file the console has open: a whole scene (every value, the 64 strip names, the scene
// name) that the operator prepares without a mixer and later sends to one.
//
// Without a mixer (no mixer address chosen) the show runs in the datacenter: every page edits it
// as it would edit a mixer, and nothing is sent. Beside a mixer the datacenter mirrors the mixer,
// and the show is held apart until it is sent (app/protocol/show_send.h). Connecting while a show
// runs in the datacenter takes it out first (show_detach), edits and all.
//
// Files are read and written with the scene codec, the same format an export writes.
#pragma once

#include <string>

#include "app/protocol/scene_codec.h"

enum class ShowWhere : uint8_t { None, Datacenter, Held };

void show_reset();
ShowWhere show_where();
// "" for a new show that was never saved.
const std::string& show_path();
// The last component of the path; "" when there is none.
std::string show_file_name();
// The show as it stands: taken from the datacenter while it runs there. Words that are not
// settings (param_is_setting) keep the values the file had: the console's own live state
// (meters, status, the player's claim) is never written into a show.
SceneContent show_content();
// The show differs from the file it was opened from or last saved to (a new show: from the
// defaults it started with). Only settings and names count.
bool show_modified();

// Reads and checks the file; on success it becomes the show: into the datacenter when no mixer
// is chosen, else held apart. A refused file changes nothing; the result says why.
SceneFileInfo show_open(const std::string& path);
// A new show from the defaults, in the datacenter, without a path.
void show_new();
// Writes the show to its path, or to `path` which then becomes its path. The file is replaced only
// by a complete one that read back as written; false (with a one-line reason in *error) otherwise,
// and the show stays modified.
bool show_save(std::string* error);
bool show_save_as(const std::string& path, std::string* error);
// A mixer is about to be connected: a show running in the datacenter is taken out of it and held.
void show_detach();
// The mixer is gone (no mixer address any more): a held show runs in the datacenter again, so the
// pages edit the show and not a stale copy of the mixer.
void show_attach();
