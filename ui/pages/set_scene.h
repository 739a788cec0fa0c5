// The scenes page "set_scene" (id 15): the 16 scenes by their mode names, the current one, and
// Rename, Call, Save, Import and Export, and below them the show file row (open, save, save as, send
// to the mixer). Calls and saves (also the panel's scene keys, through the
// scene_confirm hook) ask for confirmation; imports too, naming the scene they overwrite. The jobs
// themselves run in the core (app/protocol/scene_job.h).
#pragma once

#include <functional>

class QWidget;

// The hooks the core calls for scene jobs: scene_confirm, the progress overlay, blocking toasts.
void set_scene_install_hooks();
// Opens the call (call true) or save confirmation of scene 1..16; a refusal shows the busy toast.
// `confirmed` runs after the job started.
void scene_confirm(bool call, int scene, std::function<void()> confirmed);

// Parts for tests and pictures; nullptr before the page exists.
QWidget* set_scene_button(int scene); // 1..16
QWidget* set_scene_action(int i);     // 0 rename, 1 call, 2 save, 3 import, 4 export, 5 undo recall
// The show file row: 0 open, 1 save, 2 save as, 3 send to the mixer; and its file name label.
QWidget* set_scene_show_action(int i);
QWidget* set_scene_show_label();
// The open confirmation box, nullptr when none.
QWidget* set_scene_confirm_box();
