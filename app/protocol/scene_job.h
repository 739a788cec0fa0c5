// Scene jobs: calling or saving a scene with its progress, and the chunked export of a scene into
// a file text and import of a file's content into a scene. They share the transfer buffer
// (scene_xfer()) and the mixer's attention, so at most one job runs at a time: a start while
// another job runs is refused with a toast and sends nothing.
//
// The core drives every job from link_poll with the injected tick; the screen only hears of it
// through ui_hooks (busy_show / busy_hide for the progress overlay, toast for results).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/protocol/scene_codec.h"
#include "app/protocol/scene_disk.h"

enum class SceneJobKind : uint8_t { None, Call, Save, Export, Import };

// Transfer timing: a request without its answer is sent again after RESEND (FINISH after
// FINISH_RESEND); a transfer fails when STALL passes without an answer.
inline constexpr uint32_t SCENE_XFER_RESEND_MS = 100;
inline constexpr uint32_t SCENE_FINISH_RESEND_MS = 500;
inline constexpr uint32_t SCENE_XFER_STALL_MS = 3000;
inline constexpr uint16_t SCENE_XFER_CHUNK = 60;
// Call and save: the overlay appears when the answer takes longer than SHOT_OVERLAY; without an
// answer after SHOT_LIMIT the job fails, and the failure stays on the overlay for SHOT_LINGER.
inline constexpr uint32_t SCENE_SHOT_OVERLAY_MS = 400;
inline constexpr uint32_t SCENE_SHOT_LIMIT_MS = 4900;
inline constexpr uint32_t SCENE_SHOT_LINGER_MS = 1000;
// How long the toast after a recall offers to undo it.
inline constexpr uint32_t SCENE_UNDO_OFFER_MS = 6000;

// The export's result: the file text (built from cfg's device code and type).
using SceneExportDone = std::function<void(const std::string& file_text)>;

bool scene_job_busy();
SceneJobKind scene_job_kind();
int scene_job_scene(); // 1..16 while a job runs, else 0
// The toast a refused start shows.
void scene_job_busy_toast();

// Each returns false (and sends nothing) for a scene outside 1..16 or while a job runs (or a call
// or save of the panel is still waiting for the mixer); busy refusals show the busy toast.
bool scene_job_call(int scene);
bool scene_job_save(int scene);
// On success `done` gets the file text; a failed transfer shows "导出失败!" and calls nothing.
bool scene_job_export(int scene, SceneExportDone done);
// Writes the content into the scene: values, texts, name, then FINISH, which makes the mixer keep
// it. Success re-reads the mode names.
bool scene_job_import(int scene, const SceneContent& content);

// Checks an opened file against this console's mixer (cfg's device code and type). A refused file
// shows its red toast (input blocked meanwhile, as the operator must read it) and sends nothing;
// `out` is written only when the file may be imported.
SceneFileInfo scene_import_prepare(const SceneDiskRead& file, SceneContent* out);

// Advances the running job (link_poll, every poll).
void scene_job_poll(uint32_t now);
// No job, no overlay pending, no file kept for import (tests, start-up).
void scene_job_reset();
