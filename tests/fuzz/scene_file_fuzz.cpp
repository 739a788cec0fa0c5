// The scene file reader on any text, and past its checks: the first byte picks the mode.
//   0: the bytes as the whole file text (JSON, keys, identity codes);
//   1: the bytes as the "data" of a file whose codes and both CRCs are right, so the group reader
//      itself is exercised.
// Whatever it is given, an accepted file must hold a full scene that writes back to a file the
// reader accepts again with the same content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/base/config.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/scene_codec.h"

namespace {

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

uint16_t crc_of(const std::string& s) {
    return crc16(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string file_with_data(const std::string& data) {
    const std::string code = "0xE002", type = "0x31";
    return "{\"code\":\"" + code + "\",\"type\":\"" + type +
           "\",\"magic\":" + std::to_string(crc_of(code + type)) +
           ",\"scenes\":[{\"num\":1,\"name\":\"n\",\"text\":[],\"data\":" + json_string(data) +
           ",\"magic\":" + std::to_string(crc_of(data)) + "}]}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(bytes + 1), size - 1);
    const std::string text = bytes[0] & 1 ? file_with_data(rest) : rest;
    SceneContent c;
    const SceneFileInfo info = scene_file_parse(text, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL, &c);
    if (info.error == SceneFileError::None) {
        if (c.name.size() > SCENE_NAME_MAX) std::abort();
        for (const std::string& t : c.texts)
            if (t.size() > SCENE_NAME_MAX) std::abort();
        SceneContent again;
        const std::string rebuilt = scene_file_build(c, 1, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL);
        if (scene_file_parse(rebuilt, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL, &again).error !=
            SceneFileError::None)
            std::abort();
        if (again.values != c.values || again.name != c.name || again.texts != c.texts) std::abort();
    } else if (info.detail.empty()) {
        std::abort();
    }
    return 0;
}
