/*
 * Converts one scene between SceneContent and its JSON text, keeping no state between calls. The
 * builder writes the header and data checksums over the exact text it stores, and the reader
 * recomputes them from the text it finds. Reading runs through size, JSON shape, header and scene
 * checks, stops at the first failure and returns its kind with a detail line. Values and names
 * gather in a scratch object that reaches the caller only after the last check. A table at the end
 * turns an error kind into its name and operator text.
 */
#include "app/protocol/scene_codec.h"

#include <cjson/cJSON.h>

#include <bitset>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/model/utf8_text.h"
#include "app/protocol/link_frame.h"

namespace {

using Json = std::unique_ptr<cJSON, void (*)(cJSON*)>;

uint16_t text_crc(const std::string& s) {
    return crc16(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// `digits` is a minimum width padded with zeros, so 5 with two digits gives "0x05". The buffer has
// room for the eight digits of a full 32-bit value.
std::string hex_code(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Exactly `digits` hex digits from p; -1 when any is not one (no signs, spaces or "0x").
long hex_field(const char* p, int digits) {
    long v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = hex_digit(p[i]);
        // A terminating NUL is no digit either, so a string that is too short ends the loop here
        // before anything past it is read.
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// An identity code as the file writes it: optional "0x", then 1..max_digits hex digits.
long code_value(const cJSON* item, int max_digits) {
    if (!cJSON_IsString(item)) return -1;
    std::string s = item->valuestring;
    // A bare "0x" keeps its prefix and is then refused, because x is not a hex digit.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
    if (s.empty() || s.size() > size_t(max_digits)) return -1;
    return hex_field(s.c_str(), int(s.size()));
}

// A CRC as the file stores it: a whole number 0..65535.
bool crc_matches(const cJSON* item, uint16_t crc) {
    if (!cJSON_IsNumber(item)) return false;
    double v = item->valuedouble;
    // The comparison is made on the double, which holds 0..65535 exactly, so 12.5 or 70000 can
    // equal no checksum.
    return std::isfinite(v) && v == std::floor(v) && v == double(crc);
}

SceneFileInfo fail(SceneFileError e, std::string detail) {
    return SceneFileInfo{e, std::move(detail), 0};
}

// A null item counts as not a string, so an array shorter than expected yields empty names.
std::string name_of(const cJSON* item) {
    return cJSON_IsString(item) ? utf8_fit_copy(item->valuestring, SCENE_NAME_MAX) : std::string();
}

// Completeness follows from counting: there are exactly PARAM_COUNT groups, each id is in range
// and none repeats, so none can be missing. The order of the groups does not matter. On failure
// `c` may be partly filled, so the caller must discard it.
SceneFileInfo read_data(const std::string& data, SceneContent* c) {
    if (data.size() != SCENE_DATA_CHARS)
        return fail(SceneFileError::BadData, "\"data\" has " + std::to_string(data.size()) + " characters, " +
                                                 std::to_string(SCENE_DATA_CHARS) + " expected");
    std::bitset<PARAM_COUNT> seen;
    for (size_t g = 0; g < PARAM_COUNT; ++g) {
        const char* p = data.c_str() + 8 * g;
        // The group "000A0064" gives id 10 and value 100.
        long id = hex_field(p, 4), value = hex_field(p + 4, 4);
        if (id < 0 || value < 0)
            return fail(SceneFileError::BadData,
                        "\"data\" group " + std::to_string(g) + " is not 8 hex digits");
        // The range test must come first, since the bitset's [] does not check its index.
        if (id >= long(PARAM_COUNT) || seen[size_t(id)])
            return fail(SceneFileError::BadData,
                        "\"data\" group " + std::to_string(g) + " names id " + std::to_string(id) +
                            (id >= long(PARAM_COUNT) ? ", beyond the last id" : " twice"));
        seen.set(size_t(id));
        c->values[size_t(id)] = uint16_t(value);
    }
    return {};
}

} // namespace

std::string scene_file_build(const SceneContent& content, int num, uint16_t code, uint8_t type) {
    // The root owns the whole tree; the pointers taken below are borrowed and are freed with it.
    Json root(cJSON_CreateObject(), cJSON_Delete);
    const std::string code_text = hex_code(code, 4), type_text = hex_code(type, 2);
    cJSON_AddStringToObject(root.get(), "code", code_text.c_str());
    cJSON_AddStringToObject(root.get(), "type", type_text.c_str());
    // The checksum covers both texts with their prefixes, for example "0xE0020x31".
    cJSON_AddNumberToObject(root.get(), "magic", text_crc(code_text + type_text));
    cJSON* scenes = cJSON_AddArrayToObject(root.get(), "scenes");
    cJSON* scene = cJSON_CreateObject();
    cJSON_AddItemToArray(scenes, scene);
    cJSON_AddNumberToObject(scene, "num", num);
    cJSON_AddStringToObject(scene, "name", content.name.c_str());
    cJSON* texts = cJSON_AddArrayToObject(scene, "text");
    for (const std::string& t : content.texts) cJSON_AddItemToArray(texts, cJSON_CreateString(t.c_str()));
    std::string data;
    data.reserve(SCENE_DATA_CHARS + 1);
    // Eight digits and the NUL: the last id, 5940, is 1734 in hex and so fits its four digits.
    char group[9];
    for (size_t id = 0; id < PARAM_COUNT; ++id) {
        std::snprintf(group, sizeof group, "%04X%04X", unsigned(id), unsigned(content.values[id]));
        data += group;
    }
    cJSON_AddStringToObject(scene, "data", data.c_str());
    cJSON_AddNumberToObject(scene, "magic", text_crc(data));
    char* printed = cJSON_PrintUnformatted(root.get());
    // Printing returns null when memory runs out; the result is then an empty string.
    std::string out = printed ? printed : "";
    cJSON_free(printed);
    return out;
}

SceneFileInfo scene_file_parse(const char* text, size_t size, uint16_t code, uint8_t type,
                               SceneContent* out) {
    if (size > SCENE_FILE_MAX)
        return fail(SceneFileError::TooLarge,
                    std::to_string(size) + " bytes, at most " + std::to_string(SCENE_FILE_MAX) + " expected");
    // A null text or a failed parse both leave a null root, which the object test below refuses.
    Json root(text ? cJSON_ParseWithLength(text, size) : nullptr, cJSON_Delete);
    if (!cJSON_IsObject(root.get())) return fail(SceneFileError::NotJson, "not a JSON object");
    auto key = [](const cJSON* obj, const char* k) { return cJSON_GetObjectItemCaseSensitive(obj, k); };
    for (const char* k : {"code", "type", "magic", "scenes"})
        if (!key(root.get(), k)) return fail(SceneFileError::MissingKey, std::string("no \"") + k + "\"");

    const cJSON* code_item = key(root.get(), "code");
    const cJSON* type_item = key(root.get(), "type");
    // Codes are compared as numbers, so "E002" and "0xe002" both pass. Passing also proves that
    // both items are strings, which the join below relies on.
    if (code_value(code_item, 4) != long(code) || code_value(type_item, 2) != long(type))
        return fail(SceneFileError::DeviceCode,
                    "device code/type is not " + hex_code(code, 4) + "/" + hex_code(type, 2));
    // The file's own spelling is joined, not a rebuilt one, because its checksum was made over
    // that text.
    const std::string joined = std::string(code_item->valuestring) + type_item->valuestring;
    if (!crc_matches(key(root.get(), "magic"), text_crc(joined)))
        return fail(SceneFileError::HeaderCrc, "file \"magic\" does not match \"code\" and \"type\"");

    const cJSON* scenes = key(root.get(), "scenes");
    // Only the first scene is read; further ones are ignored.
    const cJSON* scene = cJSON_IsArray(scenes) ? cJSON_GetArrayItem(scenes, 0) : nullptr;
    if (!cJSON_IsObject(scene)) return fail(SceneFileError::NoScene, "\"scenes\" holds no scene object");
    for (const char* k : {"name", "text", "data", "magic"})
        if (!key(scene, k)) return fail(SceneFileError::NoScene, std::string("scene has no \"") + k + "\"");

    const cJSON* data = key(scene, "data");
    if (!cJSON_IsString(data)) return fail(SceneFileError::BadData, "\"data\" is not a string");
    const std::string data_text = data->valuestring;
    // Checked before the digits are decoded, so damaged data is reported as DataCrc, and BadData
    // means the text matches its checksum but is malformed.
    if (!crc_matches(key(scene, "magic"), text_crc(data_text)))
        return fail(SceneFileError::DataCrc, "scene \"magic\" does not match \"data\"");

    // Heap scratch: the values alone take nearly 12 KB, and `out` stays untouched if decoding
    // fails.
    auto content = std::make_unique<SceneContent>();
    SceneFileInfo r = read_data(data_text, content.get());
    if (r.error != SceneFileError::None) return r;
    content->name = name_of(key(scene, "name"));
    const cJSON* texts = key(scene, "text");
    // Strip names beyond the 64 strips are ignored; a missing or odd entry leaves the name empty.
    for (size_t i = 0; cJSON_IsArray(texts) && i < SCENE_TEXT_COUNT; ++i)
        content->texts[i] = name_of(cJSON_GetArrayItem(texts, int(i)));
    const cJSON* num = key(scene, "num");
    // The number is informative, so a bad one does not refuse the file: 17 or a string becomes 0,
    // and 2.7 becomes 2.
    r.num = cJSON_IsNumber(num) && num->valuedouble >= 1 && num->valuedouble <= 16 ? num->valueint : 0;
    // A null `out` makes the call a pure check.
    if (out) *out = *content;
    return r;
}

SceneFileInfo scene_file_parse(const std::string& text, uint16_t code, uint8_t type, SceneContent* out) {
    return scene_file_parse(text.data(), text.size(), code, type, out);
}

namespace {

struct ErrorRow {
    SceneFileError error;
    const char* name;
    const char* text;
};
// Several kinds share one operator text; the name and the detail line tell them apart. A new
// SceneFileError value needs its own row here.
constexpr ErrorRow ERROR_ROWS[] = {
    {SceneFileError::None, "none", ""},
    {SceneFileError::Unreadable, "unreadable", "导入失败!"},
    {SceneFileError::TooLarge, "too-large", "不正确的场景模式文件!"},
    {SceneFileError::NotJson, "not-json", "不正确的场景模式文件!"},
    {SceneFileError::MissingKey, "missing-key", "导入失败!"},
    {SceneFileError::DeviceCode, "device-code", "不正确的设备码!"},
    {SceneFileError::HeaderCrc, "header-crc", "导入失败!"},
    {SceneFileError::NoScene, "no-scene", "导入失败!"},
    {SceneFileError::DataCrc, "data-crc", "导入失败!"},
    {SceneFileError::BadData, "data", "导入失败!"},
};

const ErrorRow& row_of(SceneFileError e) {
    for (const ErrorRow& r : ERROR_ROWS)
        if (r.error == e) return r;
    // Reached only by a value without a row, which would then read as "none" with an empty
    // message.
    return ERROR_ROWS[0];
}

} // namespace

const char* scene_file_error_text(SceneFileError e) {
    return row_of(e).text;
}

const char* scene_file_error_name(SceneFileError e) {
    return row_of(e).name;
}
