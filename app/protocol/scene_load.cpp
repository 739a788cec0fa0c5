#include "app/protocol/scene_load.h"

#include "app/base/config.h"
#include "app/protocol/scene_disk.h"

SceneFileInfo scene_file_load(const std::string& path, SceneContent* out) {
    SceneDiskRead r = scene_disk_read(path);
    if (r.status == SceneDiskStatus::TooLarge) return {SceneFileError::TooLarge, "larger than 1 MiB", 0};
    if (r.status != SceneDiskStatus::Ok) return {SceneFileError::Unreadable, "cannot read the file", 0};
    // The scrambled form never starts with "{": its first byte is "{" only once unscrambled.
    if (!r.text.empty() && uint8_t(r.text[0]) == ('{' ^ cfg::SCENE_XOR_TABLE[0]))
        r.text = scene_xor_copy(r.text);
    return scene_file_parse(r.text, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL, out);
}
