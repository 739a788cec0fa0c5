// Scene files: one scene of the mixer (every parameter value, the 64 strip names and the scene
// name) as one compact JSON object, and the reader that decides whether a file may go to a mixer.
//
//   {"code":"0xE002","type":"0x31","magic":CRC(code text + type text),
//    "scenes":[{"num":N,"name":"…","text":[64 strings],"data":"IIIIVVVV…","magic":CRC(data)}]}
//
// "data" holds one group of 8 hex digits per ParamId 0..5940 in order: the id, then the value.
// CRCs are CRC-16/MODBUS (crc16 of link_frame.h) of the texts' bytes.
//
// The reader is strict on everything that reaches the mixer: a scene is only sent whole, so a
// file is refused unless every id 0..5940 is present exactly once as 8 hex digits. Names are
// taken as the file has them (at most 31 bytes, longer ones cut on a character boundary).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/model/param_ids.h"

inline constexpr size_t SCENE_TEXT_COUNT = 64;
inline constexpr size_t SCENE_NAME_MAX = 31;                // bytes of the scene name and of each text
inline constexpr size_t SCENE_DATA_CHARS = PARAM_COUNT * 8; // 47528
// Exported files are about 50 KiB; anything much larger is not a scene file and is not read.
inline constexpr size_t SCENE_FILE_MAX = 1024 * 1024;

struct SceneContent {
    std::array<uint16_t, PARAM_COUNT> values{};
    std::array<std::string, SCENE_TEXT_COUNT> texts;
    std::string name;
};

// What is wrong with a file, in the order the reader checks.
enum class SceneFileError : uint8_t {
    None,
    Unreadable, // the file could not be opened or read
    TooLarge,   // over SCENE_FILE_MAX bytes
    NotJson,    // not a JSON object
    MissingKey, // "code", "type", "magic" or "scenes" absent
    DeviceCode, // "code" / "type" not this console's mixer
    HeaderCrc,  // the file's "magic" does not match "code" + "type"
    NoScene,    // "scenes" empty, or its first scene lacks "name", "text", "data" or "magic"
    DataCrc,    // the scene's "magic" does not match its "data"
    BadData,    // "data" not exactly one 8-hex-digit group for every id 0..5940
};

struct SceneFileInfo {
    SceneFileError error = SceneFileError::None;
    std::string detail; // one line for a technician (English), empty when error is None
    int num = 0;        // the "num" of the scene (the scene it was exported from), 0 when absent
};

// The file text for a scene exported from scene `num`.
std::string scene_file_build(const SceneContent& content, int num, uint16_t code, uint8_t type);
// Reads a file text; `out` is written only when the result is None.
SceneFileInfo scene_file_parse(const char* text, size_t size, uint16_t code, uint8_t type, SceneContent* out);
SceneFileInfo scene_file_parse(const std::string& text, uint16_t code, uint8_t type, SceneContent* out);

// The operator's message for a refused file (a source text for tr), "" for None.
const char* scene_file_error_text(SceneFileError e);
// Short English name of the error ("data", "device-code", …) for the tool's JSON.
const char* scene_file_error_name(SceneFileError e);
