// Scene files on the host: the system's save and open dialogs and the one-slot mailbox that hands
// an opened file to the scenes page. The UI never waits for the disk: reading and writing run on
// a worker thread (the disk form itself is app/protocol/scene_disk.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/protocol/scene_disk.h"

class QFileDialog;

// A save or open dialog for scene files (".scn" filter, default suffix), modal to the window but
// not blocking the main loop: the caller connects fileSelected and calls open(). It deletes itself
// when closed.
QFileDialog* scene_file_dialog(bool save);

enum class SceneSaveOutcome { Written, Failed, Cancelled };

// Asks for a file name (".scn" filter, without blocking the main loop), writes the text there on
// a worker thread, then calls `done` on the main thread with the outcome.
void scene_file_save(const std::string& text, std::function<void(SceneSaveOutcome)> done);
// Asks for a file (without blocking the main loop) and reads it into the mailbox on a worker.
void scene_file_open();

// The mailbox: a newer read replaces one not yet taken.
void scene_import_text_set(SceneDiskRead read);
std::optional<SceneDiskRead> scene_import_text_take();

// Waits for background reads and writes started so far (tests, shutdown).
void scene_file_wait_idle();
