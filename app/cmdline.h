// Command line and the debug options it (or the debug options dialog) switches.
//
//   -mkdef           early: write the preset file and end with 0
//   -wdc             early: wait until the local mixer service answers three times
//   -ps <number>     trace_send = number != 0
//   -pr <number>     trace_receive = number != 0
//   -log6951 <num>   media_log_level
//
// An option that needs a value but stands last keeps its setting and logs
// "missing value for '%s'!\n": a trace the operator did not ask for a level of is not switched.
#pragma once

// The debug options it sets (trace_send, trace_receive, ...) are application state, declared
// with the rest of it in app/app_core.h.
#include "app/app_core.h"

// Early phase: looks only at -mkdef and -wdc, in argument order. -mkdef ends the process with 0.
void app_early_cmdline(int argc, char** argv);
// Main phase: logs "parsing cmdline...", applies -ps/-pr/-log6951, skips -wdc, logs
// "parse cmdline finished!". An unknown option logs "unknow parameter '%s'!\n" and ends the
// process with 1.
void app_cmdline(int argc, char** argv);

// The same two phases without ending the process: they return the exit code the process must end
// with, or -1 to carry on. (app_early_cmdline / app_cmdline call these and exit.)
int cmdline_early_run(int argc, char** argv);
int cmdline_main_run(int argc, char** argv);
