// torvika-tool: the technicians' command-line companion, built on the core. Plain text output
// that scripts can rely on, or one JSON object with --json.
//
//   param ID                                   id, owner, index, field, unit, name, default, default_text
//   format ID RAW [--fx-type N]                the display text of RAW
//   parse ID TEXT [--mode N] [--current RAW]   the raw word typed TEXT stores
//   step ID RAW DIRECTION [--mode N] [--fx-type N]
//   defaults [ID...]                           "ID: VALUE" lines (every id without arguments)
//   preset PATH                                writes a preset file there
//   scene show FILE | diff A B | check FILE    what scene files hold (app/tool_scene.h)
// Common options: --json, --lang en|zh-cn (default: LANG of nativecfg.ini in the working
// directory), --ids PATH (the id header that gives the names).
//
// ID is a number (decimal, or hexadecimal with "0x"), OWNER/INDEX/FIELD, or an enumerator name of
// the id header.
#pragma once

#include <iosfwd>

// Exit codes.
inline constexpr int TOOL_OK = 0;
inline constexpr int TOOL_FAILED = 1;   // the request was valid but could not be done (file not written)
inline constexpr int TOOL_BAD_ARGS = 2; // one line on err, nothing on out

// argv[0] is the program name. Writes the result to out and errors to err.
int tool_cli_run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
