/*
 * Holds the names pages can be opened by and turns a NAME or NAME:INDEX text into a call of that
 * page's open function. Registrations append to one shared list. Parsing looks the name up there,
 * checks the index against the entry's range and fills a target, which open_target_run then
 * carries out.
 */
#include "ui/framework/open_names.h"

#include <cstdlib>

namespace {

// Function-local, so the list exists at the first registration whatever the order in which source
// files are initialised.
std::vector<OpenName>& names() {
    static std::vector<OpenName> list;
    return list;
}

const OpenName* find(const std::string& name) {
    for (const OpenName& n : names())
        if (name == n.name) return &n;
    return nullptr;
}

bool parse_index(const std::string& text, int* out) {
    // At most six digits keeps atoi far from overflow: 999999 passes, 1000000 is refused.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = std::atoi(text.c_str());
    return true;
}

} // namespace

void open_name_register(const OpenName& n) {
    names().push_back(n);
}

const std::vector<OpenName>& open_names_all() {
    return names();
}

std::string open_names_known() {
    std::string out;
    for (const OpenName& n : names()) {
        if (!out.empty()) out += ", ";
        out += n.name;
        if (n.max_index >= 0) out += ":" + std::to_string(n.min_index) + ".." + std::to_string(n.max_index);
    }
    return out;
}

bool open_target_parse(const std::string& text, OpenTarget* out, std::string* error) {
    const size_t colon = text.find(':');
    // Without a colon the length is npos, so the whole text is the name.
    const std::string name = text.substr(0, colon);
    const OpenName* n = find(name);
    if (!n) {
        *error = "-open: no page named '" + name + "' (known: " + open_names_known() + ")";
        return false;
    }
    int index = n->min_index;
    if (colon != std::string::npos) {
        const std::string idx = text.substr(colon + 1);
        if (n->max_index < 0) {
            *error = "-open: page '" + name + "' takes no index";
            return false;
        }
        if (!parse_index(idx, &index) || index < n->min_index || index > n->max_index) {
            *error = "-open: index '" + idx + "' of page '" + name + "' is not in " +
                     std::to_string(n->min_index) + ".." + std::to_string(n->max_index);
            return false;
        }
    }
    // Copied, because n points into the list and a later registration may move it.
    out->name = *n;
    out->index = index;
    return true;
}

void open_target_run(const OpenTarget& t) {
    if (t.name.open) t.name.open(t.index);
}
