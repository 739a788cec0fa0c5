// The simulator's command language, read from stdin and from script files. One command per
// line; `help` lists them (sim/README.md documents them). Script lines start with a time in
// milliseconds since the script started: "1500 set 4634 1000".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SimServer;

// What running a command did: a reply to print, whether the program should end, an error.
struct SimCommandResult {
    bool ok = true;
    bool quit = false;
    std::string reply;
};

SimCommandResult sim_command(SimServer& server, const std::string& line);
const char* sim_command_help();

struct SimScriptEvent {
    uint32_t at_ms = 0;
    std::string command;
    int line = 0;
};
// Parses a script text: "<ms> <command>" per line, '#' comments and blank lines skipped, times
// must not go backwards. false with "line N: ..." on the first bad line.
bool sim_script_parse(const std::string& text, std::vector<SimScriptEvent>& out, std::string* error);
