// The names pages can be opened by from the command line (-open NAME[:INDEX]): screenshots, kiosk
// set-ups and tests. Each page source registers its own name(s) at static initialisation, so a
// page that exists can be opened and nothing else can.
#pragma once

#include <string>
#include <vector>

struct OpenName {
    const char* name = "";
    // Allowed indexes; a name without an index has min_index = max_index = -1. Where an index is
    // allowed but not given, min_index is used.
    int min_index = -1, max_index = -1;
    void (*open)(int index) = nullptr;
};

void open_name_register(const OpenName& n);
#define OPEN_NAME_REGISTER(var) static const bool open_name_registered_##var = (open_name_register(var), true)

struct OpenTarget {
    OpenName name;
    int index = -1;
};

// "NAME" or "NAME:INDEX". False with one line in *error for an unknown name, an index where none is
// allowed, or an index that is not a number in range.
bool open_target_parse(const std::string& text, OpenTarget* out, std::string* error);
// Navigates there (the page's own open function).
void open_target_run(const OpenTarget& t);
// "overview, layer:0..2, …" in registration order.
std::string open_names_known();
// Every registered name, in registration order.
const std::vector<OpenName>& open_names_all();
