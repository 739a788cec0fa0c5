// torvika-tool's scene commands: what a scene file holds, before it goes onto a live desk.
//   scene show FILE    scene number, name, strip names, every value that differs from the defaults
//   scene diff A B     the values that differ, grouped by strip, and differing names
//   scene check FILE   codes, CRCs and a complete set of values; exit 1 with the reason
// FILE is the console's scrambled form or a plain JSON text. A file that is refused gives exit 1
// and its reason (on err, or as {"ok":false,…} with --json).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// args: the sub-command and its files.
int tool_scene_run(const std::vector<std::string>& args, bool json, std::ostream& out, std::ostream& err);
