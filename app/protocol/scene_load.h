// Reading a scene file from disk into a scene, with the reason a refused file gives. Shared by
// everything that opens a file as a whole scene (torvika-tool, the console's show files), so a
// file is refused for the same reason wherever it is opened.
#pragma once

#include <string>

#include "app/protocol/scene_codec.h"

// The console writes the scrambled form; a plain JSON text (a file a technician unscrambled or
// wrote by hand) is read too. Checked against this console's mixer (cfg's device code and type);
// `out` is written only when the result is None.
SceneFileInfo scene_file_load(const std::string& path, SceneContent* out);
