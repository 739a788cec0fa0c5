/*
 * Each sub-command loads its scene files completely before producing any output, so a refused file
 * never leaves half a report. Settings are then compared as raw words, id by id, and turned into
 * display text only for the ids that are reported. The two listing commands build the JSON tree
 * and the plain text side by side in one pass and print one of them at the end, so a change to one
 * form needs its twin.
 */
#include "app/tool_scene.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/param_ids.h"
#include "app/model/strips.h"
#include "app/protocol/defaults.h"
#include "app/protocol/scene_codec.h"
#include "app/protocol/scene_load.h"
#include "app/tool_cli.h"

namespace {

using Json = std::unique_ptr<cJSON, void (*)(cJSON*)>;

// The content means something only while info.error is None; callers test that before they touch
// it.
struct Loaded {
    SceneFileInfo info;
    SceneContent content;
};

Loaded load(const std::string& path) {
    Loaded l;
    l.info = scene_file_load(path, &l.content);
    return l;
}

// Meter words are live levels, not settings: whatever a scene snapshot holds there means nothing.
bool is_meter(ParamId id) {
    // Both ranges include their ends: 2 to 52 is 51 ids and 2854 to 2879 is 26, so ids 1 and 53
    // are still compared as settings.
    return (id >= 2 && id <= 52) || (id >= 2854 && id <= 2879);
}

// An effect parameter is shown in the units of the effect type the same scene gives its unit.
int fx_type_in(ParamId id, const SceneContent& c) {
    // Other owners get 0, since the effect type matters only to effect parameters.
    if (param_attr_owner(id) != OWNER_FX) return 0;
    ParamId type_id = param_id(OWNER_FX, param_attr_index(id), FIELD_FX_TYPE);
    return type_id < PARAM_COUNT ? c.values[type_id] : 0;
}

// The scene is passed along with the word because the same raw word can read differently under
// another effect type. Line breaks in the formatted text become spaces so that a value stays on
// its own output line.
std::string value_text(ParamId id, const SceneContent& c, uint16_t raw) {
    std::string s = format_param_raw(id, raw, fx_type_in(id, c));
    for (char& ch : s)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return s;
}

// "1/0/252 ID_…": the address of a strip or group parameter, the header's name when it has one;
// "global" for a global parameter the header does not name.
std::string param_label(ParamId id) {
    std::string s;
    // A global parameter gets no address part, so its label is the bare name with no leading
    // space.
    if (param_attr_owner(id) != OWNER_GLOBAL)
        s = std::to_string(param_attr_owner(id)) + "/" + std::to_string(param_attr_index(id)) + "/" +
            std::to_string(param_attr_field(id));
    const std::string name = param_name(id);
    // "ID_UNDEF" counts as having no name: a strip parameter then shows its address alone, such as
    // "1/0/252".
    if (name != "ID_UNDEF") s += (s.empty() ? "" : " ") + name;
    return s.empty() ? "global" : s;
}

// The strip (or group) an id belongs to, with the strip's name in scene `c`.
std::string group_of(ParamId id, const SceneContent& c) {
    const int owner = param_attr_owner(id), index = param_attr_index(id);
    // The range test relies on the owner constants from OWNER_INPUT to OWNER_DCA being
    // consecutive, each with an entry in STRIP_BASE.
    if (owner >= OWNER_INPUT && owner <= OWNER_DCA) {
        std::string g = strip_default_name(owner, index);
        // Base plus index is the strip's slot in texts, the same number that the "text N" lines
        // print.
        const std::string& text = c.texts[size_t(STRIP_BASE[owner] + index)];
        return text.empty() ? g : g + " (" + text + ")";
    }
    // Indexes count from 0 and labels from 1, so index 0 reads "Mute group 1".
    if (owner == OWNER_MUTE_GROUP) return "Mute group " + std::to_string(index + 1);
    if (owner == OWNER_CHANNEL_GROUP) return "Channel group " + std::to_string(index + 1);
    return "Global";
}

void print_json(std::ostream& out, cJSON* obj) {
    // cJSON allocates this string and the caller owns it, hence the cJSON_free below; the tree
    // itself stays with the caller's Json.
    char* s = cJSON_PrintUnformatted(obj);
    if (s) out << s << "\n";
    cJSON_free(s);
}

// For plain text only: a name holding a line break would otherwise split a line that scripts read.
// JSON gets the original string, as cJSON escapes the break.
std::string one_line(std::string s) {
    for (char& ch : s)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return s;
}

// A file that cannot be read or is refused: one line with the reason, exit 1.
int refused(const std::string& path, const SceneFileInfo& info, bool json, std::ostream& out,
            std::ostream& err) {
    // With --json the refusal is itself the result and goes to out; the plain reason goes to err.
    // The exit code is the same either way.
    if (json) {
        Json o(cJSON_CreateObject(), cJSON_Delete);
        cJSON_AddStringToObject(o.get(), "file", path.c_str());
        cJSON_AddBoolToObject(o.get(), "ok", false);
        cJSON_AddStringToObject(o.get(), "error", scene_file_error_name(info.error));
        cJSON_AddStringToObject(o.get(), "reason", info.detail.c_str());
        print_json(out, o.get());
    } else {
        err << "torvika-tool: " << path << ": " << info.detail << "\n";
    }
    return TOOL_FAILED;
}

int check(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    Loaded l = load(path);
    // The loader does all the checking; getting past this line is what the "ok" output reports.
    if (l.info.error != SceneFileError::None) return refused(path, l.info, json, out, err);
    if (json) {
        Json o(cJSON_CreateObject(), cJSON_Delete);
        cJSON_AddStringToObject(o.get(), "file", path.c_str());
        cJSON_AddBoolToObject(o.get(), "ok", true);
        cJSON_AddNumberToObject(o.get(), "num", l.info.num);
        cJSON_AddStringToObject(o.get(), "name", l.content.name.c_str());
        print_json(out, o.get());
    } else {
        out << "ok: scene " << l.info.num << " \"" << one_line(l.content.name) << "\", " << PARAM_COUNT
            << " values, codes and CRCs match\n";
    }
    return TOOL_OK;
}

int show(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    Loaded l = load(path);
    if (l.info.error != SceneFileError::None) return refused(path, l.info, json, out, err);
    const SceneContent& c = l.content;
    std::vector<uint16_t> defaults(PARAM_COUNT);
    defaults_fill(defaults.data(), defaults.size());
    // Only the root is held by a smart pointer. Every array and row below is attached to it and
    // freed with it, so none may be deleted separately.
    Json o(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(o.get(), "file", path.c_str());
    cJSON_AddNumberToObject(o.get(), "num", l.info.num);
    cJSON_AddStringToObject(o.get(), "name", c.name.c_str());
    cJSON* texts = cJSON_AddArrayToObject(o.get(), "texts");
    cJSON* changed = cJSON_AddArrayToObject(o.get(), "changed");
    std::string text = "scene: " + std::to_string(l.info.num) + "\nname: " + one_line(c.name) + "\n";
    for (size_t i = 0; i < SCENE_TEXT_COUNT; ++i) {
        // Empty texts go into the array too, so that an element's position is its slot number; the
        // plain text skips them and prints the number instead.
        cJSON_AddItemToArray(texts, cJSON_CreateString(c.texts[i].c_str()));
        if (!c.texts[i].empty()) text += "text " + std::to_string(i) + ": " + one_line(c.texts[i]) + "\n";
    }
    // A scene made of the defaults, so that a default is worded under the default effect type. If
    // the file sets a unit to type 3 and the default type is 0, the value is formatted with 3 and
    // its default with 0.
    SceneContent def_scene;
    std::copy(defaults.begin(), defaults.end(), def_scene.values.begin());
    int n = 0;
    // Held back because the number of changes is printed ahead of them.
    std::string lines;
    for (ParamId id = 0; id < PARAM_COUNT; ++id) {
        if (is_meter(id) || c.values[id] == defaults[id]) continue;
        ++n;
        const std::string v = value_text(id, c, c.values[id]), d = value_text(id, def_scene, defaults[id]);
        lines += std::to_string(id) + " " + param_label(id) + ": " + v + " (default " + d + ")\n";
        cJSON* row = cJSON_CreateObject();
        cJSON_AddNumberToObject(row, "id", id);
        cJSON_AddStringToObject(row, "param", param_label(id).c_str());
        cJSON_AddNumberToObject(row, "value", c.values[id]);
        cJSON_AddStringToObject(row, "text", v.c_str());
        cJSON_AddNumberToObject(row, "default", defaults[id]);
        cJSON_AddStringToObject(row, "default_text", d.c_str());
        cJSON_AddItemToArray(changed, row);
    }
    if (json)
        print_json(out, o.get());
    else
        out << text << "changed from defaults: " << n << "\n" << lines;
    return TOOL_OK;
}

int diff(const std::string& pa, const std::string& pb, bool json, std::ostream& out, std::ostream& err) {
    // A is loaded and judged first; if both files are bad, only A's reason is given.
    Loaded a = load(pa);
    if (a.info.error != SceneFileError::None) return refused(pa, a.info, json, out, err);
    Loaded b = load(pb);
    if (b.info.error != SceneFileError::None) return refused(pb, b.info, json, out, err);
    // Groups in the order of their first differing id; the group label uses A's strip names.
    std::vector<std::string> order;
    // The map sorts by label, so order separately keeps the sequence of first appearance. If ids
    // 60 and 900 belong to one strip and 300 to another, the first strip's block comes first and
    // holds both 60 and 900.
    std::map<std::string, std::vector<ParamId>> groups;
    for (ParamId id = 0; id < PARAM_COUNT; ++id) {
        // The raw words decide: an effect parameter with equal words is left out even where the
        // two scenes give its unit different effect types.
        if (is_meter(id) || a.content.values[id] == b.content.values[id]) continue;
        const std::string g = group_of(id, a.content);
        // This test must come before the push below, because groups[g] creates the entry.
        if (!groups.count(g)) order.push_back(g);
        groups[g].push_back(id);
    }
    Json o(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(o.get(), "a", pa.c_str());
    cJSON_AddStringToObject(o.get(), "b", pb.c_str());
    std::string text;
    // The "name" object exists in the JSON only when the names differ, whereas "texts" and
    // "groups" are present even if empty.
    if (a.content.name != b.content.name) {
        cJSON* names = cJSON_AddObjectToObject(o.get(), "name");
        cJSON_AddStringToObject(names, "a", a.content.name.c_str());
        cJSON_AddStringToObject(names, "b", b.content.name.c_str());
        text += "name: " + one_line(a.content.name) + " -> " + one_line(b.content.name) + "\n";
    }
    cJSON* texts = cJSON_AddArrayToObject(o.get(), "texts");
    for (size_t i = 0; i < SCENE_TEXT_COUNT; ++i) {
        if (a.content.texts[i] == b.content.texts[i]) continue;
        cJSON* row = cJSON_CreateObject();
        cJSON_AddNumberToObject(row, "strip", double(i));
        cJSON_AddStringToObject(row, "a", a.content.texts[i].c_str());
        cJSON_AddStringToObject(row, "b", b.content.texts[i].c_str());
        cJSON_AddItemToArray(texts, row);
        text += "text " + std::to_string(i) + ": " + one_line(a.content.texts[i]) + " -> " +
                one_line(b.content.texts[i]) + "\n";
    }
    cJSON* jgroups = cJSON_AddArrayToObject(o.get(), "groups");
    // Counts parameter values only: scenes that differ just in names report 0, followed by the
    // name lines.
    size_t count = 0;
    for (const std::string& g : order) {
        cJSON* jg = cJSON_CreateObject();
        cJSON_AddStringToObject(jg, "group", g.c_str());
        cJSON* rows = cJSON_AddArrayToObject(jg, "changes");
        // Appended piece by piece: GCC 12 misreads "[" + string as an overlapping copy (-Wrestrict).
        text += '[';
        text += one_line(g);
        text += "]\n";
        for (ParamId id : groups[g]) {
            ++count;
            // Each side is formatted with its own scene's effect type, so the two texts may be in
            // different units.
            const std::string va = value_text(id, a.content, a.content.values[id]);
            const std::string vb = value_text(id, b.content, b.content.values[id]);
            text += "  " + std::to_string(id) + " " + param_label(id) + ": " + va + " -> " + vb + "\n";
            cJSON* row = cJSON_CreateObject();
            cJSON_AddNumberToObject(row, "id", id);
            cJSON_AddStringToObject(row, "param", param_label(id).c_str());
            cJSON_AddNumberToObject(row, "a", a.content.values[id]);
            cJSON_AddStringToObject(row, "a_text", va.c_str());
            cJSON_AddNumberToObject(row, "b", b.content.values[id]);
            cJSON_AddStringToObject(row, "b_text", vb.c_str());
            cJSON_AddItemToArray(rows, row);
        }
        cJSON_AddItemToArray(jgroups, jg);
    }
    cJSON_AddNumberToObject(o.get(), "count", double(count));
    if (json)
        print_json(out, o.get());
    else
        out << "differing values: " << count << "\n" << text;
    // Finding differences is still success; scripts must read the count, not the exit code.
    return TOOL_OK;
}

} // namespace

int tool_scene_run(const std::vector<std::string>& args, bool json, std::ostream& out, std::ostream& err) {
    const std::string sub = args.empty() ? "" : args[0];
    // The argument count must match exactly, so a missing or surplus file name falls through to
    // the usage line, as does an empty list.
    if ((sub == "show" || sub == "check") && args.size() == 2)
        return sub == "show" ? show(args[1], json, out, err) : check(args[1], json, out, err);
    if (sub == "diff" && args.size() == 3) return diff(args[1], args[2], json, out, err);
    err << "torvika-tool: scene: expected 'show FILE', 'diff A B' or 'check FILE'\n";
    return TOOL_BAD_ARGS;
}
