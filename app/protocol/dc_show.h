// The datacenter as one whole scene: loading a scene's values and strip names into it when the
// console runs on a file instead of a mixer, taking them out again, and whether a strip name is
// still on its way to the mixer.
#pragma once

#include "app/protocol/scene_codec.h"

// Every value and strip name of `c` becomes the datacenter's, with nothing queued to send or to
// read (the file is not the mixer's business); every value and name is announced to the pages.
// The scene name is not a datacenter value and stays with the caller.
void dc_show_load(const SceneContent& c);
// The datacenter's values and strip names into `out` (its name is left as it is).
void dc_show_take(SceneContent* out);
// Strip n's name is armed to be sent and neither acknowledged nor out of tries.
bool dc_strip_name_sending(int n);
