// A scene file chosen for import, checked and waiting for the operator's OK to overwrite a scene.
// While another scene job runs the file is kept and offered once that job has ended, so a file
// never gets lost to a job that happened to run when it arrived. At most one file is kept; a newer
// choice replaces it.
#pragma once

#include "app/protocol/scene_job.h"

// Checks the file against this console's mixer (a refused file shows its toast) and keeps it for
// `scene` (1..16). Any file kept before is forgotten, refused or not: the operator's latest choice
// is the one that counts.
SceneFileInfo scene_import_hold(int scene, const SceneDiskRead& file);
// The scene the kept file would overwrite; 0 when none is kept.
int scene_import_held();
// A file is kept and no job runs: it may be offered now.
bool scene_import_offer_ready();
// The operator's OK: starts the import of the kept file. False when none is kept, or while another
// job runs (the file stays kept and is offered again when that job ends).
bool scene_import_confirm();
// The operator's CANCEL, or a new choice of file: nothing kept.
void scene_import_drop();
