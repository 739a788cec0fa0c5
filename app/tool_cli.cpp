/*
 * Runs one command on parameters, default values, a preset file or scene files and reports the
 * result as plain text or JSON. tool_cli_run first has parse_args check the whole command line
 * into Args, then sets up language, strips, attributes and id names, since --lang and --ids
 * influence that set-up. Scene commands go on to tool_scene_run; the others resolve their ids,
 * compute, and collect the answer in an Output that is printed last. Helpers report a problem by
 * filling a Failure, which becomes one line on err and a non-success return value.
 */
#include "app/tool_cli.h"

#include "app/model/lang.h"
#include "app/model/number_text.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/param_ids.h"
#include "app/model/param_step.h"
#include "app/model/strips.h"
#include "app/model/value_parse.h"
#include "app/protocol/defaults.h"
#include "app/tool_scene.h"

#include <cjson/cJSON.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The pieces join into a single line without a break, so error messages that append the usage
// remain one line.
constexpr const char* USAGE =
    "usage: torvika-tool [--json] [--lang en|zh-cn] [--ids PATH] "
    "(param ID | format ID RAW [--fx-type N] | parse ID TEXT [--mode N] [--current RAW] | "
    "step ID RAW DIRECTION [--mode N] [--fx-type N] | defaults [ID...] | preset PATH | "
    "scene show FILE | scene diff A B | scene check FILE)";

// Where the console looks for the id header, plus the checkout root for runs from there.
constexpr const char* ID_HEADER_PLACES[] = {"id_32ch.h", "../../app/protocol/id_32ch.h",
                                            "app/protocol/id_32ch.h"};

// Bit flags, combined in Command::options to say which of these three options a command accepts.
enum Opt : unsigned { OPT_FX_TYPE = 1, OPT_MODE = 2, OPT_CURRENT = 4 };

// One row of the command table, which parse_args uses to check argument counts and options. A new
// command needs a row here and a branch in tool_cli_run; unless id_args there says otherwise, its
// first positional argument is read as a parameter id.
struct Command {
    const char* name;
    int min_args; // positional arguments after the command name
    int max_args; // -1: any number
    unsigned options;
};

// For scene, the word show, diff or check counts as a positional argument: "scene show FILE" has
// two and "scene diff A B" three. The limits 2 and 3 cover them all, so this table alone does not
// tell which word goes with which count.
constexpr Command COMMANDS[] = {
    {"param", 1, 1, 0},
    {"format", 2, 2, OPT_FX_TYPE},
    {"parse", 2, 2, OPT_MODE | OPT_CURRENT},
    {"step", 3, 3, OPT_MODE | OPT_FX_TYPE},
    {"defaults", 0, -1, 0},
    {"preset", 1, 1, 0},
    {"scene", 2, 3, 0},
};

// The command line after parsing. The optionals keep "not given" apart from a given 0: without
// --fx-type the type comes from the defaults, while --fx-type 0 really means type 0.
struct Args {
    const Command* command = nullptr;
    std::vector<std::string> positional;
    bool json = false;
    std::optional<std::string> lang;
    std::optional<std::string> ids;
    std::optional<long> fx_type;
    std::optional<long> mode;
    std::optional<uint16_t> current;
};

// Arguments are either right or rejected with one line; nothing here throws.
struct Failure {
    std::string message;
};

// True when every character from `from` on passes pred. Nothing left to check counts as false, so
// an empty text is not taken for a number.
bool all_of(const std::string& s, size_t from, bool (*pred)(char)) {
    if (s.size() <= from) return false;
    for (size_t i = from; i < s.size(); ++i)
        if (!pred(s[i])) return false;
    return true;
}
bool is_dec(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_dec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An unsigned number written in decimal, or in hexadecimal with "0x". Unlike the identity-code
// reader, "12a" is refused here: a technician who typed it most likely mistyped a decimal id.
std::optional<uint32_t> unsigned_text(const std::string& s, uint32_t max) {
    // Hexadecimal needs at least one digit after the prefix: "0x1F" passes, while "0x" fails here
    // and, because of the x, the decimal check as well.
    bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && all_of(s, 2, is_hex);
    if (!hex && !all_of(s, 0, is_dec)) return std::nullopt;
    // The shape is already checked, so 0 can only mean a real zero or an overflow. "0", "00" and
    // "0x0" hold nothing but zeros and the prefix and are accepted as 0.
    uint32_t v = parse_number(s.c_str());
    // parse_number answers 0 on overflow; a text with a non-zero digit that reads 0 overflowed.
    if (v > max || (v == 0 && s.find_first_not_of("0xX") != std::string::npos)) return std::nullopt;
    return v;
}

// Reads a whole number with an optional sign, for directions, modes and effect types. Blanks are
// refused anywhere in the text.
std::optional<long> signed_text(const std::string& s) {
    long v = 0;
    if (s.empty() || s.find_first_of(" \t") != std::string::npos || !parse_int_text(s.c_str(), &v))
        return std::nullopt;
    // The limit also keeps the value within int, to which tool_cli_run later casts it.
    if (v < -65536 || v > 65536) return std::nullopt;
    return v;
}

// Indexes run from 0 to instances - 1, and both field limits are included: owner 3 takes indexes
// 0..17 and fields 72..180. Row 0 is a filler so that the owner number can index the table
// directly; owner 0 is refused before the lookup.
struct OwnerRange {
    int instances;
    int first_field, last_field;
};
// Instances and field codes of owners 1..6; the role codes 252..254 apply to the strip kinds 1..4.
constexpr OwnerRange OWNERS[7] = {
    {0, 0, -1}, {34, 0, 71}, {4, 181, 234}, {18, 72, 180}, {8, 235, 243}, {8, 244, 248}, {4, 249, 251},
};

// Reads OWNER/INDEX/FIELD, for example "3/17/180", and checks each part separately so the message
// can name the range that was missed. Called only for texts that contain a slash, so the first
// find succeeds.
std::optional<ParamId> id_of_triple(const std::string& s, Failure* f) {
    size_t a = s.find('/');
    size_t b = s.find('/', a + 1);
    // Exactly two slashes are required: with one, b is npos, and a third is found by the search
    // after b.
    if (b == std::string::npos || s.find('/', b + 1) != std::string::npos) {
        f->message = "bad id '" + s + "': expected OWNER/INDEX/FIELD";
        return std::nullopt;
    }
    // An empty part, as in "1//5", is not a number and is refused below with the general message.
    auto owner = unsigned_text(s.substr(0, a), 6);
    auto index = unsigned_text(s.substr(a + 1, b - a - 1), 255);
    auto field = unsigned_text(s.substr(b + 1), 255);
    if (!owner || *owner == 0 || !index || !field) {
        f->message = "bad id '" + s + "': owner 1..6, index and field are numbers";
        return std::nullopt;
    }
    const OwnerRange& r = OWNERS[*owner];
    // Role codes are accepted on owners 1..4 although they lie outside the field range of the
    // owner's row.
    bool role = *owner <= 4 && *field >= FIELD_FADER && *field <= FIELD_CUE;
    if (static_cast<int>(*index) >= r.instances) {
        f->message = "bad id '" + s + "': owner " + std::to_string(*owner) + " has indexes 0.." +
                     std::to_string(r.instances - 1);
        return std::nullopt;
    }
    if (!role && (static_cast<int>(*field) < r.first_field || static_cast<int>(*field) > r.last_field)) {
        f->message = "bad id '" + s + "': owner " + std::to_string(*owner) + " has fields " +
                     std::to_string(r.first_field) + ".." + std::to_string(r.last_field) +
                     (*owner <= 4 ? " and 252..254" : "");
        return std::nullopt;
    }
    ParamId id = param_id(static_cast<int>(*owner), static_cast<int>(*index), static_cast<int>(*field));
    // The table only knows outer limits, so a triple can pass it and still have no parameter.
    if (id == PARAM_UNDEF || id >= PARAM_COUNT) {
        f->message = "bad id '" + s + "': no such parameter";
        return std::nullopt;
    }
    return id;
}

// Tries the three spellings in order: a triple, a number, then a name from the id header. A number
// above the last id falls through to the name search and ends in the same message as an unknown
// name. Names must match exactly, including case, and the first match wins; load_id_names has to
// run before this.
std::optional<ParamId> id_of(const std::string& s, Failure* f) {
    if (s.find('/') != std::string::npos) return id_of_triple(s, f);
    if (auto n = unsigned_text(s, PARAM_COUNT - 1)) return static_cast<ParamId>(*n);
    for (size_t i = 0; i < id_names_count(); ++i)
        if (s == param_name(static_cast<ParamId>(i))) return static_cast<ParamId>(i);
    f->message = "bad id '" + s + "': expected 0.." + std::to_string(PARAM_COUNT - 1) +
                 ", OWNER/INDEX/FIELD or a name of the id header";
    return std::nullopt;
}

// Fills args from left to right. Options may stand before or after the command, so whether they
// apply to it is checked only after the loop. An option given twice keeps its last value. On
// false, f holds the message and args may be partly filled.
bool parse_args(int argc, const char* const* argv, Args* args, Failure* f) {
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        if (!options_done && a == "--") {
            // Everything after "--" is an argument, so a typed text may start with "-".
            options_done = true;
            continue;
        }
        if (options_done) {
            // The words after "--" are positional arguments only, so the command has to come
            // before it.
            if (!args->command) {
                f->message = "no command before '--'";
                return false;
            }
            args->positional.push_back(a);
            continue;
        }
        // Takes the next argument as the option's value whatever it looks like, so "--mode -1"
        // works, and moves i past it so the loop does not read it again.
        auto value = [&](const char* opt) -> std::optional<std::string> {
            if (i + 1 >= argc || !argv[i + 1]) {
                f->message = std::string(opt) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (a == "--json") {
            args->json = true;
        } else if (a == "--lang") {
            auto v = value("--lang");
            if (!v) return false;
            if (*v != "en" && *v != "zh-cn") {
                f->message = "bad --lang '" + *v + "': expected en or zh-cn";
                return false;
            }
            args->lang = *v;
        } else if (a == "--ids") {
            auto v = value("--ids");
            if (!v) return false;
            args->ids = *v;
        } else if (a == "--fx-type" || a == "--mode") {
            auto v = value(a.c_str());
            if (!v) return false;
            auto n = signed_text(*v);
            if (!n) {
                f->message = "bad " + a + " '" + *v + "': expected an integer";
                return false;
            }
            (a == "--mode" ? args->mode : args->fx_type) = *n;
        } else if (a == "--current") {
            auto v = value("--current");
            if (!v) return false;
            // A raw word may be written in decimal or with 0x, so --current 0x10 and --current 16
            // are the same.
            auto n = unsigned_text(*v, 0xFFFF);
            if (!n) {
                f->message = "bad --current '" + *v + "': expected a raw word 0..65535";
                return false;
            }
            args->current = static_cast<uint16_t>(*n);
        } else if (a.size() > 1 && a[0] == '-' && !(a.size() > 1 && is_dec(a[1]))) {
            // "-1" is a direction, not an option.
            f->message = "unknown option '" + a + "'";
            return false;
        } else if (!args->command) {
            // The first word that is not an option names the command; the words after it become
            // its arguments.
            for (const Command& c : COMMANDS)
                if (a == c.name) args->command = &c;
            if (!args->command) {
                f->message = "unknown command '" + a + "'";
                return false;
            }
        } else {
            args->positional.push_back(a);
        }
    }
    if (!args->command) {
        f->message = "no command; " + std::string(USAGE);
        return false;
    }
    const Command& c = *args->command;
    int n = static_cast<int>(args->positional.size());
    // max_args of -1 switches the upper limit off, as for defaults, which takes any number of ids.
    if (n < c.min_args || (c.max_args >= 0 && n > c.max_args)) {
        f->message = std::string(c.name) + ": wrong number of arguments; " + USAGE;
        return false;
    }
    const std::pair<bool, const char*> given[] = {{args->fx_type.has_value(), "--fx-type"},
                                                  {args->mode.has_value(), "--mode"},
                                                  {args->current.has_value(), "--current"}};
    // In the same order as `given`, because the loop pairs them by position. "format 5 0 --mode 1"
    // is refused: format allows only bit 1, and mode is bit 2.
    const unsigned bits[] = {OPT_FX_TYPE, OPT_MODE, OPT_CURRENT};
    for (int k = 0; k < 3; ++k) {
        if (given[k].first && !(c.options & bits[k])) {
            f->message = std::string(given[k].second) + " does not apply to " + c.name;
            return false;
        }
    }
    return true;
}

// The array is static, so the returned reference stays valid; each call fills it afresh.
const std::array<uint16_t, PARAM_COUNT>& default_values() {
    static std::array<uint16_t, PARAM_COUNT> values;
    defaults_fill(values.data(), values.size());
    return values;
}

// The effect type that goes with an id: its unit's type field, as the console formats effect
// parameters by the type of the same unit.
int default_fx_type(ParamId id, const std::array<uint16_t, PARAM_COUNT>& defaults) {
    // Ids of other owners get type 0.
    if (param_attr_owner(id) != OWNER_FX) return 0;
    ParamId type_id = param_id(OWNER_FX, param_attr_index(id), FIELD_FX_TYPE);
    // Guards the array access: a type id outside the table reads as type 0.
    return type_id < PARAM_COUNT ? defaults[type_id] : 0;
}

// A plain-text value stays on its line: some translated texts hold line breaks ("BUTTER\nWORTH").
std::string one_line(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// Collects key/value pairs in order and prints them as "key: value" lines or one JSON object.
class Output {
public:
    // In plain text obj_ stays null and only text_ is used; in JSON it is the other way round.
    explicit Output(bool json) : json_(json), obj_(json ? cJSON_CreateObject() : nullptr, cJSON_Delete) {}
    // An id asked for twice is listed twice in plain text but once in JSON, where a key must be unique.
    void num(const std::string& key, double v) {
        if (json_) {
            if (!cJSON_GetObjectItemCaseSensitive(obj_.get(), key.c_str()))
                cJSON_AddItemToObject(obj_.get(), key.c_str(), cJSON_CreateNumber(v));
        } else {
            // Numbers arrive as double, the type cJSON stores. The cast prints them without
            // decimals, which suits the whole numbers passed in here.
            text_ += key + ": " + std::to_string(static_cast<long long>(v)) + "\n";
        }
    }
    // Unlike num, this does not look for an existing key, so callers must not repeat one. Line
    // breaks are kept in JSON, where cJSON escapes them, and become blanks in plain text.
    void str(const std::string& key, const std::string& v) {
        if (json_)
            cJSON_AddItemToObject(obj_.get(), key.c_str(), cJSON_CreateString(v.c_str()));
        else
            text_ += key + ": " + one_line(v) + "\n";
    }
    // A single value: the bare line in plain text, {"key": value} in JSON.
    void only_num(const char* key, double v) {
        if (json_)
            num(key, v);
        else
            text_ += std::to_string(static_cast<long long>(v)) + "\n";
    }
    void only_str(const char* key, const std::string& v) {
        if (json_)
            str(key, v);
        else
            text_ += one_line(v) + "\n";
    }
    void print(std::ostream& out) {
        if (json_) {
            // cJSON allocates the text, so it has to be released with cJSON_free once it is
            // written.
            char* s = cJSON_PrintUnformatted(obj_.get());
            if (s) out << s << "\n";
            cJSON_free(s);
        } else {
            out << text_;
        }
    }

private:
    bool json_;
    // Items added to the object belong to it, so deleting the root frees them too.
    std::unique_ptr<cJSON, void (*)(cJSON*)> obj_;
    std::string text_;
};

bool readable(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A header named with --ids must be readable; the usual places are only tried. A header that is
// readable but not a valid id list gives no names ("ID_UNDEF"), as in the console.
bool load_id_names(const Args& args, Failure* f) {
    // Names left from an earlier run in the same process are dropped first, so they cannot answer
    // for this one.
    id_names_reset();
    if (args.ids) {
        if (!readable(args.ids->c_str())) {
            f->message = "cannot read id header '" + *args.ids + "'";
            return false;
        }
        id_names_load(args.ids->c_str());
        return true;
    }
    // The places are relative to the working directory and the first readable one is used. Finding
    // none is no error: ids given as numbers or triples work without names.
    for (const char* place : ID_HEADER_PLACES) {
        if (readable(place)) {
            id_names_load(place);
            break;
        }
    }
    return true;
}

// The file is one block repeated PRESET_BLOCK_COUNT times. Returns false when it cannot be opened,
// written in full or closed.
bool write_preset(const std::string& path) {
    std::vector<uint8_t> block(PRESET_BLOCK_SIZE);
    preset_block_build(block.data());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (int k = 0; k < PRESET_BLOCK_COUNT && ok; ++k)
        ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    // fclose stands first in the expression so the file is closed even after a failed write. Its
    // result counts because buffered data may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

// Returns TOOL_OK, TOOL_BAD_ARGS for a command line that cannot be used, or TOOL_FAILED when the
// preset cannot be written; scene commands return what tool_scene_run gives.
int tool_cli_run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Help is looked for before parsing, so it is shown even when the rest of the line is wrong.
    // The search stops at "--", after which "-h" is ordinary text.
    for (int i = 1; i < argc && argv[i] && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            out << USAGE << "\n";
            return TOOL_OK;
        }
    }
    Args args;
    Failure failure;
    if (!parse_args(argc, argv, &args, &failure)) {
        err << "torvika-tool: " << failure.message << "\n";
        return TOOL_BAD_ARGS;
    }

    // The option is applied after lang_init, so --lang has the last word on the language.
    lang_init();
    if (args.lang) tr_set_language(args.lang->c_str());
    strips_init();
    param_attrs_init();
    if (!load_id_names(args, &failure)) {
        err << "torvika-tool: " << failure.message << "\n";
        return TOOL_BAD_ARGS;
    }
    // Branches off before ids are resolved, because the first scene argument is a word such as
    // "show" and not an id.
    if (std::strcmp(args.command->name, "scene") == 0)
        return tool_scene_run(args.positional, args.json, out, err);
    const auto& defaults = default_values();

    // Every id is resolved before anything is printed, so a bad argument prints nothing on out.
    const std::string cmd = args.command->name;
    std::vector<ParamId> ids;
    // How many leading arguments are ids: none for preset, whose argument is a path, all of them
    // for defaults, and one for the rest.
    size_t id_args = cmd == "preset" ? 0 : cmd == "defaults" ? args.positional.size() : 1;
    for (size_t k = 0; k < id_args; ++k) {
        auto id = id_of(args.positional[k], &failure);
        if (!id) {
            err << "torvika-tool: " << failure.message << "\n";
            return TOOL_BAD_ARGS;
        }
        ids.push_back(*id);
    }

    Output o(args.json);
    if (cmd == "param") {
        ParamId id = ids[0];
        o.num("id", id);
        o.num("owner", param_attr_owner(id));
        o.num("index", param_attr_index(id));
        o.num("field", param_attr_field(id));
        o.num("unit", param_attr_unit(id));
        o.str("name", param_name(id));
        o.num("default", defaults[id]);
        o.str("default_text", format_param_raw(id, defaults[id], default_fx_type(id, defaults)));
    } else if (cmd == "format" || cmd == "step") {
        ParamId id = ids[0];
        auto raw = unsigned_text(args.positional[1], 0xFFFF);
        if (!raw) {
            err << "torvika-tool: bad RAW '" << args.positional[1] << "': expected a raw word 0..65535\n";
            return TOOL_BAD_ARGS;
        }
        // A given --fx-type is used as it is, also for ids that belong to no effect unit.
        int fx_type = args.fx_type ? static_cast<int>(*args.fx_type) : default_fx_type(id, defaults);
        if (cmd == "format") {
            o.only_str("text", format_param_raw(id, static_cast<uint16_t>(*raw), fx_type));
        } else {
            const std::string& d = args.positional[2];
            // "up" is 1 and "down" is -1; any other text has to be an integer, so "-3" passes -3
            // on as the direction.
            std::optional<long> dir = d == "up" ? 1L : d == "down" ? -1L : signed_text(d);
            if (!dir) {
                err << "torvika-tool: bad DIRECTION '" << d << "': expected up, down or an integer\n";
                return TOOL_BAD_ARGS;
            }
            int mode = args.mode ? static_cast<int>(*args.mode) : 0;
            o.only_num("raw", param_step_from(id, static_cast<uint16_t>(*raw), static_cast<int>(*dir), mode,
                                              fx_type));
        }
    } else if (cmd == "parse") {
        ParamId id = ids[0];
        // Without --current, the parameter's default stands in for the present value.
        uint16_t current = args.current ? *args.current : defaults[id];
        int mode = args.mode ? static_cast<int>(*args.mode) : 0;
        o.only_num("raw", parse_param_text_with(args.positional[1].c_str(), id, mode, current));
    } else if (cmd == "defaults") {
        // Without arguments the whole table is listed, from id 0 to PARAM_COUNT - 1.
        if (ids.empty())
            for (size_t id = 0; id < PARAM_COUNT; ++id) ids.push_back(static_cast<ParamId>(id));
        for (ParamId id : ids) o.num(std::to_string(id), defaults[id]);
    } else if (cmd == "preset") {
        const std::string& path = args.positional[0];
        if (!write_preset(path)) {
            err << "torvika-tool: cannot write '" << path << "'\n";
            return TOOL_FAILED;
        }
        o.str("path", path);
        o.num("size", static_cast<double>(PRESET_FILE_SIZE));
    }
    // Results are held back until here, so the error returns above leave out empty.
    o.print(out);
    return TOOL_OK;
}
